// A file's MIME type, kept as the extended attribute user.mime_type (the
// shared-mime-info convention), standing in for the Be file type.
#pragma once

inline constexpr const char *ftype_attr = "user.mime_type";

// Attaches type to the file at path. A file system without extended
// attributes leaves the file untyped; that is not an error of the run.
void set_ftype(const char *path, const char *type);
