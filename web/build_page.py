#!/usr/bin/env python3
"""Puts the page together as one self-contained HTML file.

usage: build_page.py PAGE_HTML PAGE_CSS PAGE_JS WORKER_JS READER_JS
                     CONVERTER_JS CONVERTER_WASM EXPORT_JS EXPORT_WASM OUTPUT [FOLDER...]

Each worker goes into a script element of type text/plain, from which the
page starts it: for each program, the program's module factory, its
WebAssembly as base64 text and the worker's own script; and the reader of
family.ged. The style and the page's own script go inline. The page is the same bytes wherever it is built: a
FOLDER named after OUTPUT (the source and the build folder) must not
appear in it, or no page is written.
"""

import base64
import sys

# The module factories' names, as web/CMakeLists.txt exports them.
FACTORIES = ("Dezuruvi", "DezuruviExport")


def main():
    if len(sys.argv) < 11:
        print(__doc__, file=sys.stderr)
        return 2
    page, css, script, worker, reader, converter, converter_wasm, exporter, exporter_wasm, output = sys.argv[1:11]
    folders = sys.argv[11:]
    read = lambda path: open(path, encoding="utf-8").read()
    wasm = lambda path: base64.b64encode(open(path, "rb").read()).decode("ascii")
    workers = [
        "\n".join([read(glue), 'const program = %s, wasmBase64 = "%s";' % (factory, wasm(binary)), read(worker)])
        for factory, glue, binary in zip(FACTORIES, (converter, exporter), (converter_wasm, exporter_wasm))
    ]
    parts = (("/*STYLE*/", read(css)), ("/*CONVERTER*/", workers[0]), ("/*EXPORT*/", workers[1]),
             ("/*READER*/", read(reader)), ("/*PAGE*/", read(script)))
    for marker, text in parts[1:]:
        if "</script" in text.lower():
            print("build_page.py: the script for %s holds '</script'" % marker, file=sys.stderr)
            return 1
    html = read(page)
    for marker, text in parts:
        if html.count(marker) != 1:
            print("build_page.py: %s is not in the page once" % marker, file=sys.stderr)
            return 1
        html = html.replace(marker, text)
    for folder in folders:
        # A path from the folder goes on with a "/"; the folder's name
        # alone ("/work", "/code") may be any word of the page.
        if folder.rstrip("/") and folder.rstrip("/") + "/" in html:
            print("build_page.py: the page names the folder %s; it would differ where built elsewhere" % folder,
                  file=sys.stderr)
            return 1
    with open(output, "wb") as f:
        f.write(html.encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
