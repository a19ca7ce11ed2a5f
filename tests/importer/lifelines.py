"""LifeLines reads a GEDCOM file: llines run in tmux, its keys typed.

LifeLines has no batch import, so it is driven as a person would: a new
database (y), the utilities menu (u), read a GEDCOM file (r), the file's
path, and y whenever it asks whether to keep the file's own keys. What it
found goes to errs.log beside it; its screen gives the counts.
"""

import os
import re
import shutil
import subprocess
import time


def _screen(session):
    return subprocess.run(["tmux", "capture-pane", "-p", "-t", session],
                          capture_output=True, text=True).stdout


def _keys(session, *keys):
    subprocess.run(["tmux", "send-keys", "-t", session] + list(keys), check=True)


def _wait_for(session, pattern, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        screen = _screen(session)
        if re.search(pattern, screen):
            return screen
        time.sleep(0.1)
    raise RuntimeError("LifeLines did not show %r; the screen:\n%s" % (pattern, _screen(session)))


def _press(session, key, pattern, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        _keys(session, key)
        try:
            return _wait_for(session, pattern, 3)
        except RuntimeError:
            continue
    raise RuntimeError("LifeLines did not show %r; the screen:\n%s" % (pattern, _screen(session)))


def load(ged_path, work, seconds=120):
    """Loads ged_path into a new LifeLines database under work.

    Returns (counts, log): counts maps 'Errors', 'Warnings', 'Persons',
    'Families' (the checking pass's figures) to numbers, and log is the
    text of errs.log ('' when there was none).
    """
    llines = shutil.which("llines")
    if llines is None:
        raise RuntimeError("llines is not installed")
    session = "dezuruvi-lifelines-%d" % os.getpid()
    database = os.path.join(work, "lifelines-db")
    command = "cd %s && exec %s %s" % (_quote(work), llines, _quote(database))
    env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="xterm")
    subprocess.run(["tmux", "kill-session", "-t", session], capture_output=True)
    subprocess.run(["tmux", "new-session", "-d", "-s", session, "-x", "150", "-y", "50", command],
                   check=True, env=env)
    try:
        _wait_for(session, r"create a database there", seconds)
        # A key typed while LifeLines is still busy can be lost, so each one
        # is typed again until the screen it leads to shows.
        _press(session, "y", r"Miscellaneous utilities", seconds)
        _press(session, "u", r"Read in data from a GEDCOM file", seconds)
        _press(session, "r", r"enter file name", seconds)
        # The prompt takes some 45 characters, so the file is named from
        # the folder LifeLines runs in.
        _keys(session, "-l", os.path.relpath(ged_path, work))
        _keys(session, "Enter")
        deadline = time.time() + seconds
        while True:
            screen = _screen(session)
            if "Strike any key" in screen:
                break
            if re.search(r"warnings? during import", screen) and "Proceed?" in screen:
                _keys(session, "y")  # the warnings are in errs.log, for the caller to judge
                time.sleep(0.5)
                continue
            if re.search(r"original keys", screen):
                _keys(session, "y")
                time.sleep(0.5)
                continue
            if time.time() > deadline:
                raise RuntimeError("LifeLines did not finish reading; the screen:\n" + screen)
            time.sleep(0.2)
    finally:
        subprocess.run(["tmux", "kill-session", "-t", session], capture_output=True)
    counts = {}
    checking = screen.split("Checking GEDCOM file for errors.", 1)[-1]
    for word, key in (("Error", "Errors"), ("Warning", "Warnings"), ("Person", "Persons"),
                      ("Famil", "Families")):
        m = re.search(r"(\d+) %s" % word, checking)
        counts[key] = int(m.group(1)) if m else None
    counts["loaded"] = "not loaded" not in screen
    log_path = os.path.join(work, "errs.log")
    log = open(log_path, encoding="utf-8", errors="replace").read() if os.path.exists(log_path) else ""
    return counts, log


def _quote(path):
    return "'" + path.replace("'", "'\\''") + "'"
