#!/usr/bin/env python3
"""serve.py DIR HOST PORT: serves the browser build for trying it (and for the browser test).

Only for this machine: a loopback address is required. Every response says no-cache, so a
rebuilt game is picked up by the next load (the offline worker still keeps its own copy).
"""
import functools
import http.server
import ipaddress
import socket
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


class Handler6Server(http.server.ThreadingHTTPServer):
    address_family = socket.AF_INET6


def loopback(host):
    """The loopback address to bind for host ("localhost" is 127.0.0.1), or None."""
    if host == "localhost":
        return "127.0.0.1"
    try:
        return host if ipaddress.ip_address(host).is_loopback else None
    except ValueError:
        return None


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: serve.py DIR HOST PORT")
    folder, host = sys.argv[1], sys.argv[2]
    try:
        port = int(sys.argv[3])
    except ValueError:
        sys.exit("serve.py: the port must be a number, not " + sys.argv[3])
    address = loopback(host)
    if address is None:
        sys.exit("serve.py: serves on a loopback address only (127.0.0.1, ::1 or localhost), not " + host)
    server_class = Handler6Server if ":" in address else http.server.ThreadingHTTPServer
    try:
        server = server_class((address, port), functools.partial(Handler, directory=folder))
    except OSError as e:
        sys.exit(f"serve.py: cannot serve on {host} port {port}: {e.strerror}")
    shown = f"[{address}]" if ":" in address else address
    print(f"serving {folder} on http://{shown}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
