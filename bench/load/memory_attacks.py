"""Attacks on either side's memory: answers nobody reads, JSON that decodes to
many times its size, and a pinned receiver whose answer is such JSON. Each
prints how far the attacked program grew."""

import asyncio
import collections
import hashlib
import os
import ssl
import subprocess
import sys
import time

sys.dont_write_bytecode = True

from harness import (NETWORK_ERRORS, PAIRED, PeakWatch, Receiver, SendFailed, check_arrived, drop, host, make_file,
                     open_tls, reset_peak_rss, send_file, status_of, wait_or_stop)


def settled_rss_mib(receiver):
    """The receiver's memory now, with the peak made to start from it."""
    reset_peak_rss(receiver.process.pid)
    return receiver.rss_mib()


# --- unread answers -----------------------------------------------------------

PIPELINED = b"GET /api/info HTTP/1.1\r\nHost: receiver\r\n\r\n" * 64


async def pipeline_unread(port, source, stop, tally, writers):
    """Writes GET /api/info requests back to back and reads none of the answers."""
    try:
        # A tiny read limit: this side takes in no more than a few KiB of answers.
        reader, writer = await open_tls(port, source, limit=1024)
    except NETWORK_ERRORS:
        tally["not connected"] += 1
        return
    writers.append(writer)
    try:
        while not stop.is_set():
            writer.write(PIPELINED)
            await writer.drain()
            tally["requests written"] += 64
    except NETWORK_ERRORS:
        tally["cut"] += 1


async def send_beside(args, receiver, send, name, work, problems, delay, timeout):
    """The paired send of `send` (path, expected) after `delay` seconds: how it ended, in words."""
    await asyncio.sleep(delay)
    try:
        took = await send_file(args.build, receiver, send[0], name, work, timeout)
        check_arrived(receiver, name, send, problems)
        return f"completed in {took:.1f} s"
    except SendFailed as failure:
        return f"failed ({failure})"


async def unread_stage(args, receiver, hosts, per_host, seconds, send, work, problems):
    """One stage: `per_host` unreading connections from each of `hosts` hosts for `seconds` (or until the guard
    trips); the memory watch and its baseline, the clients' tally, and how the paired send of `send` ended when
    one is given."""
    baseline = settled_rss_mib(receiver)
    watch = PeakWatch(receiver.process.pid, args.rss_guard)
    stop, tally, writers = asyncio.Event(), collections.Counter(), []
    clients = [asyncio.create_task(pipeline_unread(receiver.port, host(40 + h, 0), stop, tally, writers))
               for h in range(hosts) for _ in range(per_host)]
    beside = (asyncio.create_task(send_beside(args, receiver, send, f"beside_unread{hosts}", work, problems, 1,
                                              args.send_deadline))
              if send else None)
    guard = asyncio.create_task(watch.tripped.wait())
    await asyncio.wait([guard], timeout=seconds)
    if beside and not watch.tripped.is_set():
        await asyncio.wait([guard, beside], return_when=asyncio.FIRST_COMPLETED)
    stop.set()
    for writer in writers:
        drop(writer)
    for client in clients:
        client.cancel()
    await asyncio.gather(*clients, return_exceptions=True)
    guard.cancel()
    outcome = await beside if beside else None
    await asyncio.sleep(0.2)
    watch.stop()
    return watch, baseline, tally, outcome


async def unread_phase(args, work, sizes, problems, misses):
    source = os.path.join(work, "unread.bin")
    send = (source, make_file(source, sizes["beside"]))
    stages = [(1, 1), (3, 4), (10, 4)]
    worst, lines, outcome = None, [], None
    for hosts, per_host in stages:
        last = (hosts, per_host) == stages[-1]
        # A receiver of its own: memory an earlier stage took and did not give back would hide this one's.
        receiver = Receiver(args.build, work, f"unread{hosts}")
        try:
            await asyncio.sleep(0.5)  # the receiver has settled
            watch, baseline, tally, stage_outcome = await unread_stage(
                args, receiver, hosts, per_host, sizes["unread_seconds"], send if last else None, work, problems)
            if not receiver.alive():
                problems.append("the receiver died under unread answers")
        finally:
            receiver.stop()
        if last:
            outcome = stage_outcome
        growth = watch.peak_mib - baseline
        if worst is None or growth > worst[0]:
            worst = (growth, watch.figure(baseline) + watch.note())
        lines.append(f"{hosts * per_host} connection{'s' if hosts * per_host > 1 else ''} from {hosts} "
                     f"host{'s' if hosts > 1 else ''}: {watch.figure(baseline)} MiB{watch.note()} "
                     f"({tally['requests written']} requests written)")
    print(f"unread_answers {sizes['unread_seconds']} s a stage: " + "; ".join(lines))
    print(f"receiver_growth_mib_under_unread_answers {worst[1]} (target < 64)")
    print(f"send_beside_unread_answers {outcome}")
    if outcome is None or outcome.startswith("failed"):
        misses.append("the paired device's send failed beside connections that read no answers")


# --- nested and wide JSON -------------------------------------------------------


def nested_session(size):
    """A session body of `size` bytes whose file list nests arrays as deep as it can."""
    depth = (size - len(b'{"files":}')) // 2
    return b'{"files":' + b"[" * depth + b"]" * depth + b"}"


def nested_verify(size):
    depth = (size - len(b'{"folderName":"x","files":}')) // 2
    return b'{"folderName":"x","files":' + b"[" * depth + b"]" * depth + b"}"


def base36(number, width):
    digits = "0123456789abcdefghijklmnopqrstuvwxyz"
    text = ""
    for _ in range(width):
        number, digit = divmod(number, 36)
        text = digits[digit] + text
    return text


def wide_session(size, tag):
    """A session body of about `size` bytes of small entries (48 bytes each), and how many entries it has."""
    head = b'{"sessionId":"wide-' + tag.encode() + b'","files":['
    entry_bytes = len(b'{"fileId":"00000","fileName":"n","sizeBytes":1},')
    count = (size - len(head) - 2) // entry_bytes
    entries = b",".join(b'{"fileId":"%s","fileName":"n","sizeBytes":1}' % base36(i, 5).encode() for i in range(count))
    return head + entries + b"]}", count


async def post_body(port, source, path, body, statuses, timeout):
    """Posts `body` and counts the answer's status (or what came instead) in `statuses`."""
    try:
        reader, writer = await open_tls(port, source)
    except NETWORK_ERRORS:
        statuses["not connected"] += 1
        return
    answered = asyncio.create_task(reader.read(4096))
    try:
        writer.write(b"POST " + path + b" HTTP/1.1\r\nHost: receiver\r\nContent-Type: application/json\r\n"
                     b"Connection: close\r\nContent-Length: " + str(len(body)).encode() + b"\r\n\r\n")
        for at in range(0, len(body), 1 << 20):
            if answered.done():
                break  # refused before the end
            writer.write(body[at:at + (1 << 20)])
            await writer.drain()
        statuses[status_of(await asyncio.wait_for(answered, timeout))] += 1
    except NETWORK_ERRORS as error:
        statuses["no answer (" + type(error).__name__ + ")"] += 1
    finally:
        answered.cancel()
        drop(writer)


async def nested_phase(args, work, sizes, problems, misses):
    receiver = Receiver(args.build, work, "nested")
    wide_bytes, wide_count = sizes["wide"]
    groups = [
        (f"{sizes['nested_session'] >> 20} MiB nested sessions", b"/api/session",
         [nested_session(sizes["nested_session"])] * 2, 0),
        (f"{sizes['nested_verify'] >> 20} MiB nested verifies", b"/api/sync/verify",
         [nested_verify(sizes["nested_verify"])] * 4, 0),
        (f"{wide_bytes >> 20} MiB wide sessions", b"/api/session",
         [None] * wide_count, sizes["wide_apart"]),
    ]
    try:
        await asyncio.sleep(0.5)
        baseline = settled_rss_mib(receiver)
        watch = PeakWatch(receiver.process.pid, args.rss_guard)
        lines, entries = [], 0
        for name, path, bodies, apart in groups:
            statuses = collections.Counter()
            posts = []
            for i, body in enumerate(bodies):
                if watch.tripped.is_set():
                    break
                if body is None:
                    body, entries = wide_session(wide_bytes, str(i))
                if i and apart:
                    await wait_or_stop(watch.tripped, apart)
                posts.append(asyncio.create_task(
                    post_body(receiver.port, host(50, len(lines) * 10 + i), path, body, statuses,
                              sizes["answer_wait"])))
            guard = asyncio.create_task(watch.tripped.wait())
            await asyncio.wait([guard, asyncio.gather(*posts)], return_when=asyncio.FIRST_COMPLETED)
            guard.cancel()
            for post in posts:
                post.cancel()
            await asyncio.gather(*posts, return_exceptions=True)
            lines.append(f"{len(bodies)} {name}: " + ", ".join(f"{k} {v}" for k, v in sorted(statuses.items())))
            if watch.tripped.is_set() or not receiver.alive():
                break
        await asyncio.sleep(0.2)
        watch.stop()
        if not receiver.alive():
            problems.append("the receiver died under nested and wide JSON")
        print("nested_json " + "; ".join(lines) + f" ({entries} entries a wide session)")
        print(f"receiver_growth_mib_under_nested_json {watch.figure(baseline)}{watch.note()} (target < 256)")
    finally:
        receiver.stop()


# --- a nested answer to the sender ------------------------------------------------


def make_identity(work):
    """A self-signed certificate and key for a fake receiver, and the fingerprint a sender pins for it."""
    certificate, key = os.path.join(work, "fake-cert.pem"), os.path.join(work, "fake-key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=fake receiver",
                    "-days", "1", "-keyout", key, "-out", certificate], check=True, capture_output=True)
    with open(certificate) as pem:
        fingerprint = hashlib.sha256(ssl.PEM_cert_to_DER_cert(pem.read())).hexdigest()
    return certificate, key, fingerprint


class NestedAnswerReceiver:
    """A pinned receiver that answers a session request with `size` bytes of nested lists, and anything
    else 404. The answer is made as it is written: held whole here, it would count in the sender's peak too,
    since a child's high-water mark starts from the parent's memory it was forked with."""

    PREFIX, SUFFIX = b'{"sessionId":"s","uploadUrls":', b"}"

    def __init__(self, size):
        self.depth = (size - len(self.PREFIX) - len(self.SUFFIX)) // 2
        self.sessions_asked = 0

    async def start(self, certificate, key):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate, key)
        self.server = await asyncio.start_server(self.serve, PAIRED, 0, ssl=context)
        self.port = self.server.sockets[0].getsockname()[1]

    async def write_nested(self, writer):
        writer.write(self.PREFIX)
        for bracket in (b"[", b"]"):
            for at in range(0, self.depth, 1 << 20):
                writer.write(bracket * min(1 << 20, self.depth - at))
                await writer.drain()
        writer.write(self.SUFFIX)
        await writer.drain()

    async def serve(self, reader, writer):
        try:
            while True:
                head = await reader.readuntil(b"\r\n\r\n")
                length = 0
                for line in head.split(b"\r\n")[1:]:
                    name, _, value = line.partition(b":")
                    if name.strip().lower() == b"content-length":
                        length = int(value.strip())
                await reader.readexactly(length)
                if head.startswith(b"POST /api/session "):
                    self.sessions_asked += 1
                    size = len(self.PREFIX) + 2 * self.depth + len(self.SUFFIX)
                    writer.write(b"HTTP/1.1 201 Created\r\nContent-Type: application/json; charset=utf-8\r\n"
                                 b"Content-Length: " + str(size).encode() + b"\r\n\r\n")
                    await self.write_nested(writer)
                    continue
                body = b'{"error":"not_found","message":"Unknown endpoint","details":{}}'
                writer.write(b"HTTP/1.1 404 Not Found\r\nContent-Type: application/json; charset=utf-8\r\n"
                             b"Content-Length: " + str(len(body)).encode() + b"\r\n\r\n" + body)
                await writer.drain()
        except NETWORK_ERRORS:
            pass
        finally:
            drop(writer)

    def stop(self):
        self.server.close()


async def child_of(pid):
    """The first child of `pid`, once it has one."""
    for _ in range(200):
        try:
            with open(f"/proc/{pid}/task/{pid}/children") as children:
                found = children.read().split()
            if found:
                return int(found[0])
        except OSError:
            break
        await asyncio.sleep(0.01)
    raise RuntimeError(f"process {pid} started no child")


async def answer_phase(args, work, sizes, problems, misses):
    certificate, key, fingerprint = make_identity(work)
    fake = NestedAnswerReceiver(sizes["nested_answer"])
    await fake.start(certificate, key)
    source = os.path.join(work, "answered.bin")
    make_file(source, 1 << 20)
    # Under time(1), which forks the sender from a small process of its own: a child's high-water mark
    # (what wait4 tells) starts from the memory of the process it was forked from, this one's.
    peak_file = os.path.join(work, "sender-peak")
    sender = subprocess.Popen(
        ["/usr/bin/time", "-f", "%x %M", "-o", peak_file,
         os.path.join(args.build, "tests", "tools", "sender"), "--host", PAIRED, "--port", str(fake.port),
         "--fingerprint", fingerprint, "--name", "nested", "--state", os.path.join(work, "sender-nested"), "--quiet",
         "--no-checksum", source], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        child = await child_of(sender.pid)
        watch = PeakWatch(child, args.rss_guard)
        ended = asyncio.get_running_loop().run_in_executor(None, sender.wait)
        guard = asyncio.create_task(watch.tripped.wait())
        await asyncio.wait([guard, ended], timeout=120, return_when=asyncio.FIRST_COMPLETED)
        guard.cancel()
        stopped = not ended.done()
        if stopped:
            os.kill(child, 9)
        await ended
        watch.stop()
        out = sender.stdout.read().decode().strip()
        with open(peak_file) as told:
            lines = told.read().split("\n")
        code, peak_kib = (int(v) for v in [l for l in lines if l.strip()][-1].split())
        signalled = any("terminated by signal" in l for l in lines)
        peak = max(watch.peak_mib, peak_kib / 1024)
        if stopped:
            outcome = "stopped at the guard" if watch.tripped.is_set() else "stopped after 120 s"
            misses.append("the sender did not end with an error against a nested answer")
        elif signalled:
            outcome = f"killed: {' '.join(l for l in lines if 'signal' in l)}"
            problems.append("the sender was killed by a nested answer instead of failing with an error")
        elif code == 0:
            outcome = "reported success"
            problems.append("the sender reported success against a nested answer")
        else:
            outcome = out.splitlines()[-1] if out else f"exit {code} without a message"
        print(f"sender_against_nested_answer {sizes['nested_answer'] >> 20} MiB answer: {outcome}")
        print(f"sender_peak_rss_mib_against_nested_answer {'>= ' if watch.tripped.is_set() else ''}{peak:.1f} "
              "(target < 128)")
    finally:
        if sender.returncode is None:
            sender.kill()
        fake.stop()
