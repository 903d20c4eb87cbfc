#pragma once
// Where a robots.txt token stands: the line and column of its first byte and
// of the byte after it. Lines and columns count from 1; a line feed starts a
// new line.

struct CRepPosition
{
    long line = 1;
    long column = 1;
};

struct CRepLocation
{
    CRepPosition begin;
    CRepPosition end;
};
