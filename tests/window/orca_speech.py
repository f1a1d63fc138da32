#!/usr/bin/python3
"""orca_speech.py LOG [OPTION...]: runs Debian's screen reader, Orca, with the OPTIONs and its
debug log, which holds each utterance as a line "SPEECH OUTPUT: '...'", written to LOG line by
line. Orca keeps that log in a block buffer of its own, so a test reading it while Orca runs
would otherwise wait on whatever Orca says next."""
import builtins
import runpy
import sys

log = sys.argv[1]
opened = builtins.open


def open_line_buffered(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode:
        return opened(file, mode, 1)
    return opened(file, mode, *args, **kwargs)


builtins.open = open_line_buffered
sys.argv = ["orca", "--debug-file", log] + sys.argv[2:]
runpy.run_path("/usr/bin/orca", run_name="__main__")
