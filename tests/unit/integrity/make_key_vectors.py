#!/usr/bin/env python3
"""Prints the known answers of key_derivation_test.cpp from a second, independent model of the
derivation: hashlib for keepInput true, a plain SHA-1 with the in-place schedule for false."""
import hashlib
import struct
import sys

ROUNDS = 0x40000
MASK = 0xFFFFFFFF


def rol(v, n):
    return ((v << n) | (v >> (32 - n))) & MASK


class Sha1:
    def __init__(self):
        self.h = [0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0]
        self.count = 0
        self.buf = bytearray(64)

    def copy(self):
        c = Sha1.__new__(Sha1)
        c.h, c.count, c.buf = list(self.h), self.count, bytearray(self.buf)
        return c

    def transform(self, block, at, write_back):
        w = list(struct.unpack_from(">16I", block, at))
        a, b, c, d, e = self.h
        for i in range(80):
            if i >= 16:
                w[i & 15] = rol(w[(i + 13) & 15] ^ w[(i + 8) & 15] ^ w[(i + 2) & 15] ^ w[i & 15], 1)
            if i < 20:
                f, k = (b & c) | (~b & d), 0x5A827999
            elif i < 40:
                f, k = b ^ c ^ d, 0x6ED9EBA1
            elif i < 60:
                f, k = (b & c) | (b & d) | (c & d), 0x8F1BBCDC
            else:
                f, k = b ^ c ^ d, 0xCA62C1D6
            t = (rol(a, 5) + f + e + k + w[i & 15]) & MASK
            a, b, c, d, e = t, a, rol(b, 30), c, d
        self.h = [(x + y) & MASK for x, y in zip(self.h, [a, b, c, d, e])]
        if write_back:
            struct.pack_into("<16I", block, at, *w)

    def update(self, data, keep):
        used = (self.count >> 3) & 63
        self.count += len(data) * 8
        offset = 0
        if used + len(data) >= 64:
            offset = 64 - used
            self.buf[used:64] = data[:offset]
            self.transform(self.buf, 0, False)
            while offset + 64 <= len(data):
                self.transform(data, offset, not keep)
                offset += 64
            used = 0
        rest = data[offset:]
        self.buf[used:used + len(rest)] = rest

    def final(self, keep):
        bits = struct.pack(">Q", self.count)
        self.update(bytearray(b"\x80"), keep)
        while (self.count >> 3) & 63 != 56:
            self.update(bytearray(1), keep)
        self.update(bytearray(bits), keep)
        return self.h


def derive(password, salt, keep):
    p = bytearray(password.encode("utf-16-le")[: 2 * 127] + (salt or b""))
    iv = bytearray(16)
    if keep:
        h = hashlib.sha1()
        for i in range(ROUNDS):
            h.update(p)
            h.update(bytes((i & 0xFF, (i >> 8) & 0xFF, (i >> 16) & 0xFF)))
            if i % (ROUNDS // 16) == 0:
                iv[i // (ROUNDS // 16)] = h.copy().digest()[19]
        d = h.digest()
    else:
        h = Sha1()
        for i in range(ROUNDS):
            h.update(p, False)
            h.update(bytearray((i & 0xFF, (i >> 8) & 0xFF, (i >> 16) & 0xFF)), False)
            if i % (ROUNDS // 16) == 0:
                iv[i // (ROUNDS // 16)] = h.copy().final(False)[4] & 0xFF
        d = struct.pack(">5I", *h.final(False))
    key = bytes(d[4 * w + 3 - j] for w in range(4) for j in range(4))
    return key, bytes(iv)


CASES = [
    ("password", None, True),
    ("password", None, False),
    ("password", bytes(range(1, 9)), True),
    ("password", bytes(range(1, 9)), False),
    ("Gr\u00fc\u00dfe \u20ac \u65e5\u672c", b"\xf0\xe1\xd2\xc3\xb4\xa5\x96\x87", True),
    ("A" * 28, b"saltsalt", False),
    ("B" * 29, b"saltsalt", True),
    ("B" * 29, b"saltsalt", False),
    ("x" * 127, None, False),
]

for password, salt, keep in CASES:
    key, iv = derive(password, salt, keep)
    print(f'    {{u8"{password}", {"nullptr" if salt is None else repr(salt.hex())}, {str(keep).lower()}, "{key.hex()}", "{iv.hex()}"}},')
    sys.stdout.flush()
