import enum
import os
from typing import Sequence, Union

__version__: str

_Bytes = Union[bytes, bytearray, memoryview]

class ErrorKind(enum.Enum):
    none = 0
    usage = 1
    input_unreadable = 2
    not_a_font = 3
    no_such_face = 4
    damaged = 5
    unsupported = 6
    no_bitmaps = 7
    output_refused = 8
    out_of_memory = 9
    faces_failed = 10

class FaceStatus(enum.Enum):
    converted = 0
    failed = 1
    skipped = 2

class Output:
    @property
    def name(self) -> str: ...
    @property
    def mime(self) -> str: ...
    @property
    def data(self) -> bytes: ...

class Face:
    @property
    def number(self) -> int: ...
    @property
    def name(self) -> str: ...
    @property
    def status(self) -> FaceStatus: ...
    @property
    def error(self) -> ErrorKind: ...
    @property
    def message(self) -> str: ...
    @property
    def outputs(self) -> list[str]: ...

class Result:
    @property
    def status(self) -> int: ...
    @property
    def lines(self) -> str: ...
    @property
    def diagnostics(self) -> str: ...
    @property
    def error(self) -> ErrorKind: ...
    @property
    def faces(self) -> list[Face]: ...
    @property
    def outputs(self) -> list[Output]: ...

def convert(data: _Bytes, options: Sequence[str] = (), outputname: str = "out") -> Result: ...
def convert_file(path: Union[str, os.PathLike[str]], options: Sequence[str] = (),
                 outputname: str = "out") -> Result: ...
def list_faces(data: _Bytes) -> list[str]: ...
