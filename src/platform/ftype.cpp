/*
 * Stores the type without its terminating null, replacing any earlier value.
 */
#include "platform/ftype.h"
#include <cstring>
#include <sys/xattr.h>

void set_ftype(const char *path, const char *type)
{
    (void)setxattr(path, ftype_attr, type, std::strlen(type), 0);
}
