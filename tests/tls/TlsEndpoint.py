#!/usr/bin/env python3
# The https side of the tests' loopback server: takes the connections the server's proxy tunnels to it,
# ends TLS with the given certificate and passes the request on to the server in plain text, its target
# made absolute ("GET https://host/path"), so the server can tell it from a request made without TLS.
# Usage: TlsEndpoint.py CERT_AND_KEY.pem CONTROL_PORT. It connects to the control port, writes the port
# it listens on, and ends when that connection closes: the test that started it has ended.
import socket
import ssl
import sys
import threading


def read_head(sock):
    head = b""
    while b"\r\n\r\n" not in head:
        data = sock.recv(4096)
        if not data:
            raise OSError("closed")
        head += data
    return head


def serve(raw, context):
    # The relay's first line, before the handshake: "https://host[:port] BACK_PORT\n".
    with raw:
        try:
            line = b""
            while not line.endswith(b"\n"):
                byte = raw.recv(1)
                if not byte:
                    return
                line += byte
            origin, back_port = line.decode().split()
            tls = context.wrap_socket(raw, server_side=True)
        except (OSError, ValueError):
            return  # a client that refused the certificate ends here
        # A request without a body, and a reply that ends when the server closes the connection. A client
        # that refuses the certificate once it has it closes the connection: the server then sees nothing.
        with tls:
            try:
                method, target, rest = read_head(tls).split(b" ", 2)
                with socket.create_connection(("127.0.0.1", int(back_port))) as back:
                    back.sendall(method + b" " + origin.encode() + target + b" " + rest)
                    while data := back.recv(65536):
                        tls.sendall(data)
            except (OSError, ValueError):
                pass


def main():
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1])
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    control = socket.create_connection(("127.0.0.1", int(sys.argv[2])))
    control.sendall(b"%d\n" % listener.getsockname()[1])

    def accept():
        while True:
            raw, _ = listener.accept()
            threading.Thread(target=serve, args=(raw, context), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    while control.recv(1):
        pass


main()
