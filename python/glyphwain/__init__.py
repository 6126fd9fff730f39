"""glyphwain: Mac fonts to TrueType, bmf and BDF, in memory.

convert(data, options, outputname) converts a Mac font file's bytes as
`glyphwain [options] macttf outputname` would, convert_file(path, ...) a
file on disk with the AppleDouble companion that keeps its fork, and
list_faces(data) gives the lines of `glyphwain --list`.  A Result holds the
exit status, the printed lines and diagnostics, each face's result and the
outputs as bytes; conversions on several threads run side by side.
"""
from glyphwain._core import (ErrorKind, Face, FaceStatus, Output, Result, __version__,
                             convert, convert_file, list_faces)

__all__ = ["ErrorKind", "Face", "FaceStatus", "Output", "Result", "__version__",
           "convert", "convert_file", "list_faces"]
