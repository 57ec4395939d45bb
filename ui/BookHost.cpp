/*
 * Keeps the one installed host in a file-level holder that both static functions go through.
 */
#include "ui/BookHost.h"

#include "core/InstalledHost.h"

namespace bookhost {

InstalledHost<BookHost> installed("BookHost");

} // namespace bookhost

BookHost& BookHost::current()
{
    return bookhost::installed.get();
}

BookHost* BookHost::install(BookHost* host)
{
    return bookhost::installed.install(host);
}
