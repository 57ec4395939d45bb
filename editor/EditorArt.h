#pragma once
// The editor's pictures, drawn at run time: the program icon, the start-up splash picture and the
// about box picture.

#include <QIcon>
#include <QPixmap>

QIcon ProgramIcon();
QPixmap SplashPicture();
QPixmap AboutPicture();
