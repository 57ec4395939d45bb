/*
 * Tries the exact spelling first, so the folder is listed only when that fails.
 */
#include "editor/FolderFiles.h"

#include <QDir>
#include <QFileInfo>

QString FindFileInFolder(const QString& folder, const QString& name)
{
    QDir dir(folder);
    if (QFileInfo(dir.filePath(name)).isFile())
        return dir.filePath(name);
    // Sorted by name, so several matches give a repeatable choice.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}
