import datetime
import os
from typing import Any, Iterable, NamedTuple, Optional, Union

import pandas as pd

DateLike = Union[datetime.date, str, pd.Timestamp, None]
PathLike = Union[str, os.PathLike[str]]
Drives = Optional[dict[str, PathLike]]

COLUMNS: list[str]

class Error(Exception):
    status: int
    message: str
    notes: list[str]
    def __init__(self, status: int, message: str, notes: Iterable[str] = ...) -> None: ...

class Note(UserWarning): ...

class ConvertResult(NamedTuple):
    status: int
    message: str
    report: str
    notes: list[str]
    exit_status: int
    @property
    def status_line(self) -> str: ...

def read_metastock(
    path: PathLike,
    symbols: Union[str, Iterable[str], None] = ...,
    start: DateLike = ...,
    end: DateLike = ...,
    frequency: str = ...,
    jobs: Optional[int] = ...,
    drives: Drives = ...,
    **keys: Any,
) -> pd.DataFrame: ...
def read_telechart(
    path: PathLike,
    symbols: Union[str, Iterable[str], None] = ...,
    start: DateLike = ...,
    end: DateLike = ...,
    frequency: str = ...,
    jobs: Optional[int] = ...,
    drives: Drives = ...,
    **keys: Any,
) -> pd.DataFrame: ...
def read(jobs: Optional[int] = ..., drives: Drives = ..., **keys: Any) -> pd.DataFrame: ...
def convert(jobs: Optional[int] = ..., drives: Drives = ..., **keys: Any) -> ConvertResult: ...
def list_database(path: PathLike, drives: Drives = ...) -> pd.DataFrame: ...
