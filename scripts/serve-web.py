#!/usr/bin/env python3
"""Serves a folder (the browser build, build-web/) on 127.0.0.1 with the headers the app needs:
cross-origin isolation for its shared memory, and the types of its files.

    scripts/serve-web.py [FOLDER] [--port N]     (port 0 = a free one; the port is printed)
"""
import argparse
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        '.wasm': 'application/wasm',
        '.js': 'text/javascript',
        '.webmanifest': 'application/manifest+json',
        '.data': 'application/octet-stream',
    }

    def end_headers(self):
        self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
        self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        self.send_header('Cross-Origin-Resource-Policy', 'same-origin')
        self.send_header('Cache-Control', 'no-cache')
        super().end_headers()

    def log_message(self, fmt, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('folder', nargs='?', default='build-web')
    parser.add_argument('--port', type=int, default=0)
    args = parser.parse_args()
    handler = functools.partial(Handler, directory=args.folder)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', args.port), handler)
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == '__main__':
    sys.exit(main())
