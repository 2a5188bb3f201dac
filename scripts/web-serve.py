#!/usr/bin/env python3
"""Serves the browser build (build/web/app/web) over HTTP and prints the address to open.

  scripts/web-serve.py [--port 8031] [--lan]

Without --lan only this machine can connect (127.0.0.1); with --lan every network interface
listens, so that a phone on the same network can open the printed address."""
import argparse
import functools
import http.server
import os
import socket
import sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build", "web", "app", "web")


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".data": "application/octet-stream", ".js": "text/javascript"}

    def end_headers(self):
        # Every build replaces the files: the browser asks again instead of keeping an old one.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        pass


def lan_addresses():
    found = set()
    try:
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.connect(("192.0.2.1", 9))  # no packet is sent: this only picks the outgoing interface
            found.add(s.getsockname()[0])
    except OSError:
        pass
    return sorted(a for a in found if not a.startswith("127."))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, default=int(os.environ.get("TRIMLANDS_WEB_PORT", "8031")))
    parser.add_argument("--lan", action="store_true", help="listen on every interface, not only 127.0.0.1")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(root, "trimlands.wasm")):
        sys.exit(f"no web build in {os.path.normpath(root)}: run scripts/web-build.sh first")
    host = "0.0.0.0" if args.lan else "127.0.0.1"
    server = http.server.ThreadingHTTPServer((host, args.port), functools.partial(Handler, directory=root))
    print(f"Trimlands in the browser: http://127.0.0.1:{server.server_address[1]}/", flush=True)
    if args.lan:
        for a in lan_addresses():
            print(f"  on a phone on the same network: http://{a}:{server.server_address[1]}/", flush=True)
    else:
        print("  (./run.sh --web --lan listens on the network too, for a phone)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
