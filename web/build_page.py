#!/usr/bin/env python3
"""Puts the page together as one self-contained HTML file.

usage: build_page.py PAGE_HTML PAGE_CSS PAGE_JS WORKER_JS CONVERTER_JS EXPORT_JS OUTPUT

The two programs' modules (their WebAssembly embedded) and the worker go
into a script element of type text/plain, from which the page starts the
worker; the style and the page's own script go inline.
"""

import sys


def main():
    if len(sys.argv) != 8:
        print(__doc__, file=sys.stderr)
        return 2
    page, css, script, worker, converter, exporter, output = sys.argv[1:]
    read = lambda path: open(path, encoding="utf-8").read()
    worker_source = "\n".join([read(converter), read(exporter), read(worker)])
    for name, text in (("worker", worker_source), ("page script", read(script))):
        if "</script" in text.lower():
            print("build_page.py: the %s holds '</script'" % name, file=sys.stderr)
            return 1
    html = read(page)
    for marker, text in (("/*STYLE*/", read(css)), ("/*WORKER*/", worker_source), ("/*PAGE*/", read(script))):
        if html.count(marker) != 1:
            print("build_page.py: %s is not in the page once" % marker, file=sys.stderr)
            return 1
        html = html.replace(marker, text)
    with open(output, "w", encoding="utf-8") as f:
        f.write(html)
    return 0


if __name__ == "__main__":
    sys.exit(main())
