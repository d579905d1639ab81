#!/usr/bin/env python3
"""Writes crafted compound files into the folder given, for bench/sniff.sh:

loop-table.ppt  16 MB whose allocation table's continuation sectors name themselves next
                forever, every entry naming sector 0 as a table sector
loop-chain.ppt  16 MB whose directory chain comes back to itself
short.ppt       1,030 bytes, a current-user record's head two bytes before the end"""
import os
import struct
import sys


def header(table_sectors=0xFFFFFFFF, directory=0, continuation=0xFFFFFFFE, table=()):
    h = bytearray(512)
    h[0:8] = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"
    struct.pack_into("<HHHHH", h, 0x18, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into("<IIIIIIII", h, 0x2C, table_sectors, directory, 0, 4096, 0xFFFFFFFE, 0,
                     continuation, 0)
    for i in range(109):
        struct.pack_into("<I", h, 0x4C + 4 * i, table[i] if i < len(table) else 0)
    return h


folder = sys.argv[1]
size = 16 << 20
loop = header(continuation=1) + bytearray(size - 512)
struct.pack_into("<I", loop, 512 + 512 + 508, 1)
chain = header(table_sectors=1, directory=1, table=(0,)) + bytearray(size - 512)
struct.pack_into("<I", chain, 512 + 4, 1)
short = header() + bytearray(1030 - 512)
short[1024:1028] = b"\x00\x00\xF6\x0F"
for name, data in (("loop-table.ppt", loop), ("loop-chain.ppt", chain), ("short.ppt", short)):
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)
