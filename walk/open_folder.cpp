/*
 * Closes the owned descriptor once the last SharedFolder holder releases it.
 */
#include "walk/open_folder.h"

#include <unistd.h>

OpenFolder::~OpenFolder()
{
    close(fd_);
}
