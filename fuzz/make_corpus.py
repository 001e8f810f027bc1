#!/usr/bin/env python3
"""Writes the seed corpus of each fuzz target into fuzz/corpus/<target>/,
in the input format that the target's header describes, from typical host
records, transparent streams, INI files and language files."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
IAC, EOR = 0xFF, 0xEF
NEGOTIATION = bytes([0xFF, 0xFD, 0x18, 0xFF, 0xFA, 0x18, 0x01, 0xFF, 0xF0,
                     0xFF, 0xFD, 0x19, 0xFF, 0xFB, 0x19, 0xFF, 0xFD, 0x00, 0xFF, 0xFB, 0x00])


def ebcdic(text):
    return text.encode("cp037")  # the same for letters, digits and blanks


def record(*parts):
    body = b"".join(parts)
    return body.replace(b"\xff", b"\xff\xff") + bytes([IAC, EOR])


def address(p):
    codes = bytes.fromhex("40C1C2C3C4C5C6C7C8C94A4B4C4D4E4F50D1D2D3D4D5D6D7D8D95A5B5C5D5E5F"
                          "6061E2E3E4E5E6E7E8E96A6B6C6D6E6FF0F1F2F3F4F5F6F7F8F97A7B7C7D7E7F")
    return bytes([codes[p // 64], codes[p % 64]])


def blocks(data):
    """Steps that hand data to the reader in blocks of up to 128 bytes."""
    out = b""
    for i in range(0, len(data), 128):
        chunk = data[i:i + 128]
        out += bytes([len(chunk) - 1]) + chunk
    return out


def write(name, target, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


LOGON = record(b"\xf5\xc3", b"\x11" + address(0), b"\x1d\xe8", ebcdic("MRX LOGON"),
               b"\x11" + address(160), b"\x1d\x60", ebcdic("USERID ===>"),
               b"\x1d\x40", b"\x13", b"\x11" + address(192), b"\x1d\x60",
               b"\x11" + address(240), b"\x1d\x60", ebcdic("PASSWORD ===>"), b"\x1d\x4c",
               b"\x11" + address(270), b"\x1d\x60")
ORDERS = record(b"\xf1\xc2", b"\x11\x5d\x7f", b"\x1d\xf0", b"\x05", ebcdic("AB"), b"\x05",
                b"\x3c" + address(100) + b"\x5c", b"\x3c" + address(120) + b"\x08\xad",
                b"\x12" + address(150), b"\x08\xbd", b"\x28\x42\xf2",
                b"\x29\x02\xc0\x60\x42\xf4", b"\x2c\x01\x41\xf2", b"\x13")
TRANSPARENT = record(b"\xf1\xc2\x11\x5d\x7f\x11\x00\x00", b"PRINT THIS\r\n\x1b[5iON PAPER\r\n\x1b[4i")

# Received blocks: set-up byte, then steps.
write("logon-3270", "inbound", bytes([0x04]) + blocks(LOGON) + bytes([0xA0, 0xC1, 0x90, 0x00, 0xC0, 0xC2]))
write("orders-3270", "inbound", bytes([0x05]) + blocks(LOGON + ORDERS) + bytes([0xC1, 0xC3, 0xB4]))
write("transparent-3270", "inbound", bytes([0x06]) + blocks(TRANSPARENT) + bytes([0xE0] * 6))
write("negotiation-split", "inbound", bytes([0x00]) + bytes([6]) + NEGOTIATION[:7] +
      bytes([13]) + NEGOTIATION[7:] + blocks(LOGON) + bytes([0xA0, 0xC1, 0x90, 0x00]))
write("line-mode", "inbound", bytes([0x00]) + blocks(
    bytes([0xFF, 0xFB, 0x01, 0xFF, 0xFB, 0x03]) + b"login:\r\nabc\nde\r\nx\tz\x0bq\x08\r\n"
    + bytes([0xFF, 0xFA, 0x1F, 0x00, 0x50, 0xFF, 0xF0, 0xFF, 0xEF])) + b"\xa0a\xa0\r\xf0")
write("read-commands", "inbound", bytes([0x0C]) + blocks(LOGON + record(b"\xf6") + record(b"\x02")
                                                         + record(b"\x6e") + record(b"")))

# Transparent data: set-up byte, two address bytes, steps.
GRAPHICS = (b"\x1b[<1h" + b"\x1d\x20\x60\x20\x40\x23\x7d\x27\x5a" + b"\x1dD !\x1e P AAAA"
            + b"\x1f" + b"HELLO GRAPHICS\n\x08X\x1b8\x1b9\x1b:\x1b;\x1bMC" + bytes([0x40, 0x46, 0x44, 0x31])
            + b"\x1bLF\x20\x60\x1bTG" + bytes([0x31, 0x20, 0x32, 0x31, 0x31]) + b"\x1b\x0c\x1b\x18after")
write("text", "transparent", b"\x00\x00\x00" + blocks(b"first line\r\nsecond\rover\x0cfeed\x00nul\r\n" * 3))
write("print", "transparent", b"\x00\x00\x10" + blocks(b"\x1b[5iprinted\r\n\x1b[6;7i\x1b[4ishown\r\n")
      + bytes([0x90] * 6))
write("graphics", "transparent", b"\x01\x00\x00" + blocks(GRAPHICS) + bytes([0xF0]))
write("reply-pending", "transparent", b"\x04\x01\x00" + blocks(b"answer me\r\n") + bytes([0xC0, 0xD0, 0xE0]))

# Profile: command-line length byte, command line, INI file.
INI = (b"[MRX3270]\r\nHOSTNAME=mainframe.invalid\r\nPORT=2323\r\nAUTOCONNECT=no\r\ntermtype=IBM-3278-4\r\n"
       b"BACKGROUND=0,0,64\r\nUNPROTDIM=10, 20, 30\r\nUNPROTBRT=256,0,0\r\nPROTDIM=1,2\r\nPROTBRT=1,2,3,4\r\n"
       b"BUTTON LINE 1=1\r\nBUTTON LINE 2=-7\r\nBEEP=onward\r\nEXITONCLOSE=yesterday\r\nYALENULLS=off\r\n"
       b"LANGUAGEFILE=english(u.s.) extra\r\nwindowleft=-20\r\nwindowtop=99999\r\nDISABLESETUP=YES\r\n"
       b"[fontdata]\r\nheight=-16\r\nwidth=0\r\nweight=700\r\nitalic=0\r\ncharset=\xff\r\npitch=1\r\n"
       b"fontname=IBM 3270\r\n[windows]\r\nspooler=no\r\ndevice=PDF,pdf,FILE:\r\n")
write("full", "profile", bytes([0]) + INI)
write("command-line", "profile", bytes([10]) + b"hostA 2323" + INI.replace(b"IBM-3278-4", b"ibm-3278-3"))
write("whole-start-up", "profile", bytes([0xC0]) + INI)
write("keymap-codepage", "profile", bytes([0xC0]) + b"[MRX3270]\nCODEPAGE=1141\n[keymap]\n"
      b"Control_R=Enter\nReturn=NewLine\nShift+KP_Enter=PA1\nCtrl++=String(\"a\\\"b\\n\xc3\xa4\")\n"
      b"==Tab\nF5=Bogus\nno equals\nKP_9=String(\"\\q\")\n[hosts]\nhost1=::1,992,LU1,tls\nhost2=a,x\n")
write("odd-lines", "profile", bytes([0]) + b"no section=1\n[MRX3270\nPORT\n=x\n[ mrx3270 ]\n port = 70000 \n"
      b"[MRX3270]\nPORT=1\nPORT=2\ntermtype=IBM-3278-5\n[fontdata]\nheight=-99999999999\nfontname="
      + b"F" * 60 + b"\n")

# Language files: set-up byte, then the file.
identity = bytes(range(256))
write("identity", "language", b"\x00" + identity + identity)
write("select-600", "language", b"\x01" + bytes(reversed(identity)) + identity + b"\xff" * 88)
write("short-511", "language", b"\x03" + identity + identity[:255])

# Keys: set-up byte, then steps (host writes of at most 32 bytes of orders).
SCREEN = (b"\x11" + address(0) + b"\x1d\x60" + ebcdic("NAME") + b"\x1d\x40" + b"\x13"
          + b"\x11" + address(40) + b"\x1d\x70" + b"\x11" + address(80) + b"\x1d\x50"
          + b"\x11" + address(90) + b"\x1d\x60")
assert len(SCREEN) <= 32
KEY_STEPS = bytes([0x00 + len(SCREEN) - 1, 0xC3]) + SCREEN
write("typing", "keys", b"\x00" + KEY_STEPS + b"\xa0a\xa0b\x91\x00\xa05\xc1x\xc9\x00\xc7\x00\xc8\x00")
write("type-ahead", "keys", b"\x01" + KEY_STEPS + b"\x90\x00" + b"\x40\x00A\x40\x84\x1d\x40\x00 \x40\x00B"
      + b"\x40\x80\x03\x40\x00;" + b"\xe0" + b"\x80" + b"\xd0\xd1")
write("editing", "keys", b"\x02" + KEY_STEPS + bytes([0xCA, 0, 0xCB, 0, 0xC2, 0, 0xC3, 0, 0xC4, 0, 0xC5, 0,
                                                     0xC6, 0, 0xC9, 0, 0xCC, 0xFF, 0xB0, 0xB7, 0xB8, 0xB4]))

# Long inputs that short mutations seldom reach: a full type-ahead queue, a
# print job longer than one write's print buffer, every byte as graphics.
write("type-ahead-overflow", "keys", b"\x00" + KEY_STEPS + b"\x90\x00" + b"\x40\x00a" * 100 + b"\x80")
long_print = b"\x1b[5i" + b"X" * 3000 + b"\r\n" * 540
write("long-print", "transparent", bytes([0, 0, 0, 0x80 | ((len(long_print) - 1) >> 8),
                                          (len(long_print) - 1) & 0xFF]) + long_print + bytes([0x90] * 7))
every_byte = b"\x1b[<1h" + bytes(range(256)) * 15 + b"\x1b\x18"
write("graphics-every-byte", "transparent", bytes([3, 0xFF, 0xFF, 0x80 | ((len(every_byte) - 1) >> 8),
                                                   (len(every_byte) - 1) & 0xFF]) + every_byte + b"\xf0")
long_record = record(b"\xf5\xc3", ebcdic("LONG ") * 700)
# TN3270E: set-up bit 7 negotiates it first, so every record has a header
# (data type, request and response flags, sequence number).
write("tn3270e-write-response", "inbound", bytes([0x80]) +
      blocks(record(b"\x00\x00\x02\x00\xff", LOGON[:-2])) + bytes([0x90, 0x00, 0xF0]))
write("tn3270e-sscp-bind-unbind", "inbound", bytes([0x80]) +
      blocks(record(b"\x07\x00\x00\x00\x00", ebcdic("HELLO") + b"\x15" + ebcdic("LOGON")))
      + bytes([0xA0, ord("x"), 0x90, 0x00])
      + blocks(record(b"\x03\x00\x00\x00\x00\x31" + bytes(19) + bytes([24, 80, 32, 80, 0x7F])))
      + blocks(record(b"\x04\x00\x00\x00\x00\x01"))
      + blocks(record(b"\x05\x00\x00\x00\x00", b"menu\r\n")))
write("tn3270e-negotiation", "inbound", bytes([0x00]) + blocks(bytes([
    IAC, 0xFD, 0x28, IAC, 0xFA, 0x28, 0x08, 0x02, IAC, 0xF0,
    IAC, 0xFA, 0x28, 0x02, 0x06, 0x05, 0x04, IAC, 0xF0,
    IAC, 0xFA, 0x28, 0x03, 0x07, 0x02, IAC, 0xF0])))
write("long-record", "inbound", bytes([0x04, 0x80 | ((len(long_record) - 1) >> 8), (len(long_record) - 1) & 0xFF])
      + long_record + bytes([0xC0]))
