#!/usr/bin/env python3
"""serve.py DIR HOST PORT [-q]: serves the browser build for trying it (and for the browser test).

Only for this machine: a loopback address is required. Every response says no-cache, so a
rebuilt game is picked up by the next load (the offline worker still keeps its own copy).
A file with a precompressed copy beside it (NAME.br, NAME.gz, made by the build) is sent as
that copy when the browser accepts its encoding, with Content-Encoding and Vary; a copy older
than its file is stale and not used.
"""
import functools
import http.server
import ipaddress
import os
import socket
import sys

# Best first.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The encodings an Accept-Encoding header allows (q=0 refuses)."""
    ok = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = 1.0
        for p in params.split(";"):
            key, _, value = p.strip().partition("=")
            if key == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            ok.add(name.strip().lower())
    return ok


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
    }

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            index = os.path.join(path, "index.html")
            if not self.path.split("?", 1)[0].endswith("/") or not os.path.isfile(index):
                return super().send_head()
            path = index
        if not os.path.isfile(path):
            return super().send_head()
        allowed = accepted(self.headers.get("Accept-Encoding"))
        has_copies = any(os.path.isfile(path + ext) for _, ext in ENCODINGS)
        for name, ext in ENCODINGS:
            copy = path + ext
            if name not in allowed or not os.path.isfile(copy):
                continue
            if os.path.getmtime(copy) < os.path.getmtime(path):
                continue
            try:
                f = open(copy, "rb")
            except OSError:
                continue
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", name)
            self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            return f
        self._vary = has_copies
        return super().send_head()

    def end_headers(self):
        if getattr(self, "_vary", False):
            self.send_header("Vary", "Accept-Encoding")
            self._vary = False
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
