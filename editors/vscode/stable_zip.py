#!/usr/bin/env python3
"""Writes a zip again so that the same files always give the same bytes: every
entry dated SOURCE_DATE_EPOCH (else the time of the last commit, else
1980-01-01), in the order it had, with the mode it had.
usage: stable_zip.py FILE.zip"""
import os
import subprocess
import sys
import time
import zipfile

path = sys.argv[1]
epoch = os.environ.get("SOURCE_DATE_EPOCH", "")
if not epoch.isdigit():
    try:
        epoch = subprocess.run(["git", "-C", os.path.dirname(os.path.abspath(__file__)), "log", "-1", "--format=%ct"],
                               capture_output=True, text=True).stdout.strip()
    except OSError:
        epoch = ""
stamp = max(time.gmtime(int(epoch))[:6], (1980, 1, 1, 0, 0, 0)) if epoch.isdigit() else (1980, 1, 1, 0, 0, 0)

with zipfile.ZipFile(path) as source:
    entries = [(info, source.read(info)) for info in source.infolist()]
with zipfile.ZipFile(path + ".new", "w") as target:
    for old, data in entries:
        info = zipfile.ZipInfo(old.filename, stamp)
        info.external_attr = old.external_attr
        info.create_system = 3
        info.compress_type = zipfile.ZIP_DEFLATED
        target.writestr(info, data, compresslevel=9)
os.replace(path + ".new", path)
