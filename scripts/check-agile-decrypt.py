#!/usr/bin/python3
"""Decrypts a password-protected Office package with agile encryption, written
from the public description of the scheme (MS-OFFCRYPTO 2.3.4.10-2.3.4.15)
with python's hashlib and the cryptography package, as a check of files the
project makes. Unlike the packaged msoffcrypto-tool it cuts the package key to
keyData's key size, so AES-192 files decrypt too.

    scripts/check-agile-decrypt.py IN PASSWORD OUT

Exit 0 with OUT written; 1 with a message on a wrong password, a failed
integrity check or an unreadable file.
"""
import base64
import hashlib
import hmac
import struct
import sys
import xml.etree.ElementTree as ET

import olefile
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

BLOCK = {
    "input": bytes.fromhex("fea7d2763b4b9e79"),
    "value": bytes.fromhex("d7aa0f6d3061344e"),
    "key": bytes.fromhex("146e0be7abacd0d6"),
    "hmac_key": bytes.fromhex("5fb2ad010cb9e1f6"),
    "hmac_value": bytes.fromhex("a0677f02b22c8433"),
}


def hash_of(name):
    return {"SHA1": "sha1", "SHA256": "sha256", "SHA384": "sha384", "SHA512": "sha512"}[name.upper().replace("-", "")]


def fit(b, n):
    return b[:n] if len(b) >= n else b + b"\x36" * (n - len(b))


def aes_cbc(key, iv, data):
    d = Cipher(algorithms.AES(key), modes.CBC(iv)).decryptor()
    return d.update(data) + d.finalize()


def main():
    src, password, dst = sys.argv[1], sys.argv[2], sys.argv[3]
    ole = olefile.OleFileIO(src)
    info = ole.openstream("EncryptionInfo").read()
    package = ole.openstream("EncryptedPackage").read()
    if struct.unpack("<HH", info[:4]) != (4, 4):
        sys.exit("not agile encryption")
    root = ET.fromstring(info[8:])
    ns = {"e": "http://schemas.microsoft.com/office/2006/encryption",
          "p": "http://schemas.microsoft.com/office/2006/keyEncryptor/password"}
    kd = root.find("e:keyData", ns)
    ek = root.find("e:keyEncryptors/e:keyEncryptor/p:encryptedKey", ns)
    b64 = lambda e, a: base64.b64decode(e.get(a))

    h_name = hash_of(ek.get("hashAlgorithm"))
    salt = b64(ek, "saltValue")
    key_len = int(ek.get("keyBits")) // 8
    h = hashlib.new(h_name, salt + password.encode("utf-16-le")).digest()
    for i in range(int(ek.get("spinCount"))):
        h = hashlib.new(h_name, struct.pack("<I", i) + h).digest()
    derive = lambda block: fit(hashlib.new(h_name, h + BLOCK[block]).digest(), key_len)
    iv = fit(salt, int(ek.get("blockSize")))
    v_in = aes_cbc(derive("input"), iv, b64(ek, "encryptedVerifierHashInput"))[: len(salt)]
    v_hash = aes_cbc(derive("value"), iv, b64(ek, "encryptedVerifierHashValue"))
    digest = hashlib.new(h_name, v_in).digest()
    if v_hash[: len(digest)] != digest:
        sys.exit("wrong password")
    kd_hash = hash_of(kd.get("hashAlgorithm"))
    kd_salt = b64(kd, "saltValue")
    kd_len = int(kd.get("keyBits")) // 8
    secret = aes_cbc(derive("key"), iv, b64(ek, "encryptedKeyValue"))[:kd_len]
    kd_iv = lambda suffix: fit(hashlib.new(kd_hash, kd_salt + suffix).digest(), 16)

    integrity = root.find("e:dataIntegrity", ns)
    if integrity is not None:
        size = hashlib.new(kd_hash).digest_size
        hk = aes_cbc(secret, kd_iv(BLOCK["hmac_key"]), b64(integrity, "encryptedHmacKey"))[:size]
        hv = aes_cbc(secret, kd_iv(BLOCK["hmac_value"]), b64(integrity, "encryptedHmacValue"))[:size]
        if hmac.new(hk, package, kd_hash).digest() != hv:
            sys.exit("integrity check failed")

    total = struct.unpack("<Q", package[:8])[0]
    out = bytearray()
    body = package[8:]
    for index, start in enumerate(range(0, (total + 15) // 16 * 16, 4096)):
        chunk = body[start : min(start + 4096, (total + 15) // 16 * 16)]
        out += aes_cbc(secret, kd_iv(struct.pack("<I", index)), chunk)
    with open(dst, "wb") as f:
        f.write(out[:total])


if __name__ == "__main__":
    main()
