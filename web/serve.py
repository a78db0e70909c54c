#!/usr/bin/env python3
"""serve.py DIR HOST PORT: serves the browser build for trying it (and for the browser test).

Only for this machine: a loopback address is required. Every response says no-cache, so a
rebuilt game is picked up by the next load (the offline worker still keeps its own copy).
"""
import functools
import http.server
import ipaddress
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
    }

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if "-q" not in sys.argv:
            super().log_message(fmt, *args)


def main():
    folder, host, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if not ipaddress.ip_address(host).is_loopback:
        sys.exit("serve.py: serves on a loopback address only, not " + host)
    server = http.server.ThreadingHTTPServer((host, port), functools.partial(Handler, directory=folder))
    print(f"serving {folder} on http://{host}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
