#!/usr/bin/env python3
"""A small proxy on 127.0.0.1 that puts the CORS headers a page needs in front of a WebDAV server
that sends none (rclone serve webdav, Apache mod_dav without mod_headers, ...), so that the
browser build of Steplog may back up to it. It answers the browser's preflight (OPTIONS) itself
and passes every other request through with its headers, the Host header included: a MOVE's
Destination then names the host the server sees.

Only ORIGIN (the page's origin, scheme://host:port) is let in; nothing is logged (requests carry
the backup password in their Authorization header).

    scripts/cors-proxy.py ORIGIN UPSTREAM [--port N]     (port 0 = a free one; the port is printed)
    e.g. scripts/cors-proxy.py http://127.0.0.1:8000 http://127.0.0.1:8080
"""
import argparse
import http.client
import http.server
import sys
import urllib.parse

METHODS = 'GET, PUT, DELETE, PROPFIND, MKCOL, MOVE, COPY, OPTIONS'
HEADERS = 'Authorization, Content-Type, Depth, Destination, Overwrite'
# Headers of one hop only, never passed on.
HOP = {'connection', 'keep-alive', 'proxy-connection', 'transfer-encoding', 'te', 'trailer', 'upgrade'}


def make_handler(origin, upstream):
    target = urllib.parse.urlsplit(upstream)

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = 'HTTP/1.1'

        def cors(self):
            if self.headers.get('Origin') == origin:
                self.send_header('Access-Control-Allow-Origin', origin)
                self.send_header('Vary', 'Origin')
                self.send_header('Access-Control-Allow-Methods', METHODS)
                self.send_header('Access-Control-Allow-Headers', HEADERS)
                self.send_header('Access-Control-Max-Age', '600')

        def do_OPTIONS(self):
            self.send_response(204)
            self.cors()
            self.send_header('Content-Length', '0')
            self.end_headers()

        def forward(self):
            length = int(self.headers.get('Content-Length') or 0)
            body = self.rfile.read(length) if length > 0 else None
            headers = {k: v for k, v in self.headers.items() if k.lower() not in HOP and k.lower() != 'origin'}
            conn_type = http.client.HTTPSConnection if target.scheme == 'https' else http.client.HTTPConnection
            conn = conn_type(target.hostname, target.port, timeout=60)
            try:
                conn.request(self.command, self.path, body=body, headers=headers)
                answer = conn.getresponse()
                data = answer.read()
            except OSError:
                self.send_response(502)
                self.cors()
                self.send_header('Content-Length', '0')
                self.end_headers()
                return
            finally:
                conn.close()
            self.send_response(answer.status, answer.reason)
            for k, v in answer.getheaders():
                if k.lower() not in HOP and k.lower() != 'content-length' and not k.lower().startswith('access-control-'):
                    self.send_header(k, v)
            self.cors()
            self.send_header('Content-Length', str(len(data)))
            self.end_headers()
            if self.command != 'HEAD':
                self.wfile.write(data)

        do_GET = do_PUT = do_DELETE = do_PROPFIND = do_MKCOL = do_MOVE = do_COPY = do_HEAD = forward

        def log_message(self, fmt, *args):
            pass

    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('origin')
    parser.add_argument('upstream')
    parser.add_argument('--port', type=int, default=0)
    args = parser.parse_args()
    server = http.server.ThreadingHTTPServer(('127.0.0.1', args.port), make_handler(args.origin, args.upstream))
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == '__main__':
    sys.exit(main())
