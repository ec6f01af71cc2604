# Type stubs of the monops module (a compiled extension): its functions, classes and errors.
import os
from typing import IO, Iterable, Iterator, Optional, Tuple, Union

__version__: str

Source = Union[str, os.PathLike[str], bytes, bytearray, memoryview, IO[bytes]]

class Error(Exception):
    message: str
    code: str
    source: str
    page: Optional[int]
    pages: Optional[int]
    row: Optional[int]
    height: Optional[int]
    document: Optional[bytes]

class FileError(Error, OSError): ...
class InputError(Error, ValueError): ...
class OptionError(Error, ValueError): ...

def describe(source: Source) -> dict: ...
def postscript(
    source: Source,
    *,
    x: int = 0,
    y: int = 0,
    scale: int = 100,
    width: int = 100,
    height: int = 100,
    resolution: int = 300,
    auto_scale: bool = False,
    invert: bool = False,
    compress: bool = False,
) -> bytes: ...
def pdf(
    sources: Union[Source, Iterable[Source]],
    *,
    output: Union[None, str, os.PathLike[str], IO[bytes]] = None,
    title: Optional[str] = None,
    author: Optional[str] = None,
    subject: Optional[str] = None,
    keywords: Optional[str] = None,
    page_size: Union[None, str, Tuple[float, float]] = None,
    fit: str = "shrink",
    margin: Union[str, float] = 0.0,
    rotate: bool = True,
    pdfa: bool = False,
    invert: bool = False,
) -> Optional[bytes]: ...
def pages(source: Source) -> Pages: ...

class Pages(Iterator[Page]):
    def __iter__(self) -> Pages: ...
    def __next__(self) -> Page: ...

class Page:
    @property
    def number(self) -> int: ...
    @property
    def width(self) -> int: ...
    @property
    def height(self) -> int: ...
    @property
    def dpi(self) -> Tuple[int, int]: ...
    @property
    def row_bytes(self) -> int: ...
    def pbm(self) -> bytes: ...
    def __buffer__(self, flags: int) -> memoryview: ...
