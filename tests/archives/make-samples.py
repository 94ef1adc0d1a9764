#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""make-samples.py FOLDER

Makes the archives that tst_archivereader and tst_installing read, each with tools that are
not Quorvane's: Info-ZIP's zip, 7z of p7zip-full, GNU tar with gzip, bzip2,
xz and lzma, and Python's zipfile and tarfile for the unusual and hostile
entries that no tool writes (links, devices, climbing and rooted names,
sizes that lie, cut archives). The .rar files are the tests of Debian's
libarchive source package of the host's version (apt-get source, which
needs Debian's package registry and deb-src entries, which are added as
tools/windows/debian-source.sh adds them where there are none). For every archive, what bsdtar (libarchive-tools)
lists and extracts goes beside it as NAME.bsdtar.json and NAME.bsdtar-data,
so that a Windows test under Wine, which cannot run bsdtar, compares too.

Done once: FOLDER/stamp says from what, and a later run with the same stamp
keeps the folder.
"""
import binascii
import hashlib
import io
import json
import os
import random
import re
import resource
import select
import shutil
import struct
import subprocess
import sys
import tarfile
import time
import warnings
import zipfile

folder = os.path.abspath(sys.argv[1])
here = os.path.dirname(os.path.abspath(__file__))
environment = dict(os.environ, LC_ALL="C.UTF-8", TZ="UTC")


def run(*command, cwd=None):
    subprocess.run(command, cwd=cwd, env=environment, check=True, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL)


def host_libarchive():
    return subprocess.run(["dpkg-query", "-W", "-f=${source:Version}", "libarchive13"],
                          check=True, capture_output=True, text=True).stdout


with open(os.path.abspath(__file__), "rb") as script:
    stamp = "libarchive %s; %s" % (host_libarchive(), hashlib.sha256(script.read()).hexdigest()[:16])
stamp_file = os.path.join(folder, "stamp")
if os.path.exists(stamp_file) and open(stamp_file).read() == stamp:
    sys.exit(0)
shutil.rmtree(folder, ignore_errors=True)
os.makedirs(folder)
work = os.path.join(folder, "work")

# The campaign every tool packs: folders, a compressible and an incompressible
# file, an empty one, a link. Names beyond ASCII have archives of their own,
# as some formats leave their encoding unsaid, which each platform reads its
# own way.
tree = os.path.join(work, "tree")
os.makedirs(os.path.join(tree, "campaign", "maps"))
os.makedirs(os.path.join(tree, "campaign", "empty folder"))
with open(os.path.join(tree, "campaign", "readme.txt"), "w") as file:
    file.write("A campaign in five chapters.\n" * 200)
with open(os.path.join(tree, "campaign", "maps", "c1m1.bsp"), "wb") as file:
    file.write(hashlib.shake_256(b"c1m1").digest(70000))
open(os.path.join(tree, "campaign", "empty.txt"), "w").close()
names = os.path.join(work, "names")
os.makedirs(names)
with open(os.path.join(names, "Größe.txt"), "w") as file:
    file.write("names beyond ASCII\n")
os.symlink("readme.txt", os.path.join(tree, "campaign", "link"))
with open(os.path.join(work, "zeros"), "wb") as file:
    file.write(bytes(10 * 1024 * 1024))


def out(name):
    return os.path.join(folder, name)


run("zip", "-q", "-r", "-y", out("infozip.zip"), "campaign", cwd=tree)
run("zip", "-q", "-r", "-y", "-0", out("infozip-stored.zip"), "campaign", cwd=tree)
run("zip", "-q", "-P", "secret", out("infozip-encrypted.zip"), "campaign/readme.txt", cwd=tree)
run("zip", "-q", "-j", out("zeros.zip"), os.path.join(work, "zeros"))
# Info-ZIP stores the name's UTF-8 bytes without the flag that says so.
run("zip", "-q", out("infozip-names.zip"), "Größe.txt", cwd=names)
seven = ["7z", "a", "-bd", "-bso0", "-snl"]
run(*seven, out("p7zip.7z"), "campaign", cwd=tree)
run(*seven, out("p7zip-names.7z"), "Größe.txt", cwd=names)
run(*seven, "-psecret", out("p7zip-encrypted.7z"), "campaign/readme.txt", cwd=tree)
run(*seven, "-psecret", "-mhe=on", out("p7zip-encrypted-header.7z"), "campaign", cwd=tree)
run(*seven, "-tzip", out("p7zip.zip"), "campaign", cwd=tree)
run(*seven, "-tzip", "-mm=BZip2", out("p7zip-bzip2.zip"), "campaign", cwd=tree)
run(*seven, "-tzip", "-mm=LZMA", out("p7zip-lzma.zip"), "campaign", cwd=tree)
for suffix, option in [("tar", None), ("tar.gz", "--gzip"), ("tar.bz2", "--bzip2"),
                       ("tar.xz", "--xz"), ("tar.lzma", "--lzma")]:
    run(*["tar", "-c", "-f", out("gnutar." + suffix)] + ([option] if option else []) + ["campaign"],
        cwd=tree)


# For the installer: a campaign as players download it, an add-on pack and a
# readme, in a zip and, one level deeper, in a 7z inside a zip; and a bomb:
# a map of 64 MiB of zeros that bzip2 makes a few KiB.
def vpk_of(files):
    """A single-file pack (VPK version 1) of `files`, path to bytes, written
    here from Valve Developer Community's description, apart from Quorvane's
    own writer: extension, folder and name strings, each entry's CRC, preload
    count, archive index 0x7FFF (the pack itself), offset, length and 0xFFFF,
    the data after the tree."""
    grouped = {}
    for path, content in files.items():
        folder, name = path.rsplit("/", 1)
        stem, extension = name.rsplit(".", 1)
        grouped.setdefault(extension, {}).setdefault(folder, []).append((stem, content))
    tree, data = bytearray(), bytearray()
    for extension, folders in grouped.items():
        tree += extension.encode() + b"\0"
        for folder, names in folders.items():
            tree += folder.encode() + b"\0"
            for stem, content in names:
                tree += stem.encode() + b"\0"
                tree += struct.pack("<IHHIIH", binascii.crc32(content), 0, 0x7FFF, len(data),
                                    len(content), 0xFFFF)
                data += content
            tree += b"\0"
        tree += b"\0"
    tree += b"\0"
    return struct.pack("<III", 0x55AA1234, 1, len(tree)) + bytes(tree) + bytes(data)


addon = os.path.join(work, "addon")
os.makedirs(addon)
with open(os.path.join(addon, "frost.vpk"), "wb") as file:
    file.write(vpk_of({
        "missions/frost.txt": b'"mission" { "Name" "Frost" "Version" "1" '
                              b'"DisplayTitle" "Frostline Depot" "Author" "Frost Crew" '
                              b'"modes" { "coop" { "1" { "Map" "fr_one" } } } }\n',
        "maps/fr_one.bsp": hashlib.shake_256(b"fr_one").digest(20000),
        "materials/frost/wall.vtf": hashlib.shake_256(b"wall").digest(5000)}))
with open(os.path.join(addon, "readme.txt"), "w") as file:
    file.write("Frostline Depot, a campaign of one chapter.\n")
run("zip", "-q", "-j", out("addon.zip"), os.path.join(addon, "frost.vpk"),
    os.path.join(addon, "readme.txt"))
run(*seven, os.path.join(work, "addon.7z"), "frost.vpk", cwd=addon)
run("zip", "-q", "-j", out("addon-nested.zip"), os.path.join(work, "addon.7z"),
    os.path.join(addon, "readme.txt"))
with zipfile.ZipFile(out("bomb.zip"), "w", zipfile.ZIP_BZIP2) as archive:
    archive.writestr("campaign/maps/c1m1.bsp", hashlib.shake_256(b"c1m1").digest(7000))
    archive.writestr("campaign/maps/bomb.bsp", bytes(64 * 1024 * 1024))


def tar_entry(name, kind=tarfile.REGTYPE, data=b"", **fields):
    info = tarfile.TarInfo(name)
    info.type = kind
    info.size = len(data)
    for key, value in fields.items():
        setattr(info, key, value)
    return info, io.BytesIO(data)


# What a hostile or careless archive holds, which no tool writes so.
with tarfile.open(out("unusual.tar"), "w", format=tarfile.GNU_FORMAT, encoding="utf-8") as archive:
    for info, data in [
        tar_entry("game/", tarfile.DIRTYPE),
        tar_entry("game/file.txt", data=b"the file\n"),
        tar_entry("game/symlink", tarfile.SYMTYPE, linkname="file.txt"),
        tar_entry("game/outside", tarfile.SYMTYPE, linkname="../../etc/passwd"),
        tar_entry("game/hardlink", tarfile.LNKTYPE, linkname="game/file.txt"),
        tar_entry("game/null", tarfile.CHRTYPE, devmajor=1, devminor=3),
        tar_entry("game/disk", tarfile.BLKTYPE, devmajor=8, devminor=0),
        tar_entry("game/fifo", tarfile.FIFOTYPE),
        tar_entry("../climbs.txt", data=b"climbs\n"),
        tar_entry("/rooted.txt", data=b"rooted\n"),
        tar_entry("game/back\\slash.txt", data=b"backslash\n"),
        tar_entry("game/bell\x07.txt", data=b"control\n"),
    ]:
        archive.addfile(info, data)
with tarfile.open(out("names.tar"), "w", format=tarfile.PAX_FORMAT) as archive:
    archive.addfile(*tar_entry("Größe.txt", data=b"pax, UTF-8\n"))
    archive.addfile(*tar_entry("long/" + "n" * 150 + ".txt", data=b"a long name\n"))
with tarfile.open(out("latin1.tar"), "w", format=tarfile.GNU_FORMAT, encoding="latin-1") as archive:
    archive.addfile(*tar_entry("caf\xe9.txt", data=b"a name that is not UTF-8\n"))

# zipfile warns of the name written twice, which is what is wanted here.
warnings.simplefilter("ignore", UserWarning)
with zipfile.ZipFile(out("hostile.zip"), "w", zipfile.ZIP_DEFLATED) as archive:
    for name in ["../climbs.txt", "/rooted.txt", "C:/drive.txt", "back\\slash.txt", "twice.txt",
                 "twice.txt", "Größe.txt", "café.txt"]:
        archive.writestr(name, "%s\n" % name)
    link = zipfile.ZipInfo("link")
    link.create_system = 3
    link.external_attr = 0o120777 << 16
    archive.writestr(link, "../../outside")

# A name in the code page of DOS, 437, as zip stores names without its UTF-8
# flag; zipfile writes no such name itself.
with zipfile.ZipFile(out("cp437.zip"), "w") as archive:
    dos = zipfile.ZipInfo("cafX.txt")
    dos.create_system = 0
    archive.writestr(dos, "code page 437\n")
with open(out("cp437.zip"), "rb") as file:
    data = file.read().replace(b"cafX.txt", b"caf\x82.txt")
with open(out("cp437.zip"), "wb") as file:
    file.write(data)

# A tar entry whose header claims a terabyte, with a kilobyte behind it.
huge = tarfile.TarInfo("huge.bin")
huge.size = 1 << 40
with open(out("huge-declared.tar"), "wb") as file:
    file.write(huge.tobuf(tarfile.GNU_FORMAT) + b"x" * 1024)

# A stored zip entry whose headers understate its size: 60000 bytes said 100.
with zipfile.ZipFile(out("understated.zip"), "w", zipfile.ZIP_DEFLATED) as archive:
    archive.writestr("understated.bin", b"u" * 60000)
with open(out("understated.zip"), "rb") as file:
    data = bytearray(file.read())
local = data.index(b"PK\x03\x04")
central = data.index(b"PK\x01\x02")
data[local + 22:local + 26] = (100).to_bytes(4, "little")
data[central + 24:central + 28] = (100).to_bytes(4, "little")
with open(out("understated.zip"), "wb") as file:
    file.write(data)

# The add-on's zip with the CRC-32 of its pack wrong in both headers: read
# for the plan it passes, installed it must fail.
with open(out("addon.zip"), "rb") as file:
    data = bytearray(file.read())
# Each header's signature, where its CRC and its name start.
for header, crc, name in ((b"PK\x03\x04", 14, 30), (b"PK\x01\x02", 16, 46)):
    start = data.index(header)
    while not data.startswith(b"frost.vpk", start + name):
        start = data.index(header, start + 4)
    data[start + crc] ^= 0xFF
with open(out("bad-crc.zip"), "wb") as file:
    file.write(data)

# An old campaign whose map takes seconds to unpack: 60 MiB of words, packed
# with bzip2 (about 40 MiB a second to unpack), to cancel an install midway.
words = [b"survivor ", b"horde ", b"saferoom ", b"tank ", b"witch ", b"rescue "]
words += [bytes([ord("a") + i]) * 3 + b" " for i in range(20)]
chooser = random.Random(7)
block = b"".join(chooser.choice(words) for _ in range(400000))
slow_map = bytearray()
while len(slow_map) < 60 << 20:
    slow_map += block[chooser.randrange(1000):]
with zipfile.ZipFile(out("slow.zip"), "w", zipfile.ZIP_BZIP2, compresslevel=1) as archive:
    archive.writestr("slow.launcher", "Slow Haul\ncooperative\n\n\n\nOne\nslow_one\n")
    archive.writestr("maps/slow_one.bsp", bytes(slow_map[:60 << 20]))

# Archives cut short, something that is no archive, nothing at all.
for name, source in [("truncated.zip", "infozip.zip"), ("truncated.tar.gz", "gnutar.tar.gz"),
                     ("truncated.7z", "p7zip.7z")]:
    with open(out(source), "rb") as file:
        data = file.read()
    with open(out(name), "wb") as file:
        file.write(data[:len(data) * 3 // 5])
with open(out("not-an-archive.txt"), "w") as file:
    file.write("Just a text, not an archive.\n" * 20)
open(out("empty.bin"), "w").close()

# Archives inside an archive, as campaigns are sometimes passed on.
run("zip", "-q", "-j", out("nested.zip"), out("infozip.zip"), out("gnutar.tar.gz"),
    out("truncated.zip"))

# The .rar files of libarchive's own tests, uuencoded in its source.
version = host_libarchive()
source = os.path.join(work, "source")
os.makedirs(source)
# The deb-src entries that the Windows builds add where there are none.
subprocess.run(["bash", "-c", '. "$1" && name=archive_samples && ensure_sources', "bash",
                os.path.join(here, "..", "..", "tools", "windows", "debian-source.sh")], check=True)
for attempt in range(2):
    downloaded = subprocess.run(["apt-get", "source", "--download-only", "libarchive=" + version],
                                cwd=source, stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if downloaded.returncode == 0:
        break
    if attempt == 0:
        # An index older than the host's package.
        root = [] if os.getuid() == 0 else ["sudo"]
        subprocess.run(root + ["apt-get", "update", "-qq"], check=True, stdin=subprocess.DEVNULL)
else:
    sys.exit("make-samples.py: apt-get source libarchive=%s failed:\n%s" % (version, downloaded.stderr))
original = [name for name in os.listdir(source) if re.match(r"libarchive_.*\.orig\.tar\.\w+$", name)][0]
with tarfile.open(os.path.join(source, original)) as archive:
    for member in archive.getmembers():
        name = os.path.basename(member.name)
        if not re.match(r"test_read_format_rar.*\.rar\.uu$", name):
            continue
        lines = archive.extractfile(member).read().split(b"\n")
        start = next(i for i, line in enumerate(lines) if line.startswith(b"begin "))
        decoded = bytearray()
        for line in lines[start + 1:]:
            if line.strip() in (b"end", b"`", b""):
                break
            decoded += binascii.a2b_uu(line)
        with open(out(name[:-len(".uu")]), "wb") as file:
            file.write(decoded)

shutil.rmtree(work)



def bsdtar(*arguments):
    """bsdtar's status, output and errors; None for a status when it did not
    end by itself. Some damaged archives send it round in circles for ever,
    each round a line: it has a minute and 64 MB of output. Its output is a
    pipe, as a file would let it seek over a link's data and leave zeros."""
    limit = 64 * 1024 * 1024
    with open(os.path.join(folder, "bsdtar.err"), "w+b") as errors:
        process = subprocess.Popen(["bsdtar"] + list(arguments), env=environment,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=errors,
                                   preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE,
                                                                         (limit, limit)))
        output = bytearray()
        deadline = time.monotonic() + 60
        while len(output) <= limit and time.monotonic() < deadline:
            if not select.select([process.stdout], [], [], 1)[0]:
                continue
            chunk = process.stdout.read1(1 << 20)
            if not chunk:
                break
            output += chunk
        ended = len(output) <= limit and time.monotonic() < deadline
        if not ended:
            process.kill()
        status = process.wait()
        process.stdout.close()
        if not ended or status < 0:
            status = None
        errors.seek(0)
        result = status, bytes(output), errors.read(64 * 1024).decode("utf-8", "replace")
    os.remove(errors.name)
    return result


# bsdtar -tv: the mode's first letter says the kind, "major,minor" stands for
# a device's size; links end in " -> TARGET", hard links in " link to TARGET"
# (no sample's name holds either).
listing = re.compile(r"^(\S)\S{9} +\d+ +\S+ +\S+ +(\S+) +\w{3} +\d+ +(?:\d+:\d+|\d{4}) (.*)$")
for name in sorted(os.listdir(folder)):
    path = out(name)
    if name == "stamp" or name.endswith((".bsdtar.json", ".bsdtar-data")):
        continue
    listed, lines, list_errors = bsdtar("-t", "-v", "-P", "-f", path)
    # A passphrase given, so that bsdtar does not ask for one: a wrong one
    # fails an encrypted entry as none does.
    extracted, data, extract_errors = bsdtar("-x", "-O", "-P", "--passphrase", "wrong", "-f", path)
    entries = []
    for line in lines.decode("utf-8", "surrogateescape").splitlines() if listed is not None else []:
        kind, size, shown = listing.match(line).groups()
        if kind == "l":
            shown = shown.rsplit(" -> ", 1)[0]
        elif kind in "h-" and " link to " in shown:
            # Some formats give a hard link the mode of a file.
            kind = "h"
            shown = shown.rsplit(" link to ", 1)[0]
        entries.append({"kind": kind, "size": int(size) if size.isdigit() else None,
                        "path": shown})
    with open(path + ".bsdtar-data", "wb") as file:
        file.write(data if extracted is not None else b"")
    with open(path + ".bsdtar.json", "w") as file:
        json.dump({"ended": listed is not None and extracted is not None, "entries": entries,
                   "listFailed": listed != 0, "listErrors": list_errors,
                   "extractFailed": extracted != 0, "extractErrors": extract_errors}, file,
                  indent=1)

with open(stamp_file, "w") as file:
    file.write(stamp)
