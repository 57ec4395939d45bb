#include "ui/BookHost.h"

namespace {

BookHost defaultHost;
BookHost* installed = nullptr;

} // namespace

BookHost& BookHost::current()
{
    return installed ? *installed : defaultHost;
}

BookHost* BookHost::install(BookHost* host)
{
    BookHost* previous = installed;
    installed = host;
    return previous;
}
