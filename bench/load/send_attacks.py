"""Attacks that aim at the paired device's send: slow bodies that hold the
receiver's budget, a flood of sessions from strangers, and a flood of TLS
handshakes. Each prints how the send fared beside its attack."""

import asyncio
import collections
import json
import os
import random
import socket
import statistics
import sys
import threading
import time

sys.dont_write_bytecode = True

from harness import (NETWORK_ERRORS, Receiver, SendFailed, check_arrived, check_folder_arrived, drop,
                     folder_hashes, host, make_file, open_tls, post, read_answer, send_file, session_request,
                     status_of, tls_context, wait_or_stop, worker_tallies)


def ratio_line(figure, alone_times, attacked_times, failures, target="target >= 0.5"):
    """`figure` as the send's speed beside the attack over its speed alone (medians)."""
    tried = len(attacked_times) + len(failures)
    if failures:
        return (f"{figure} 0.00 ({target}; {len(failures)} of {tried} sends failed: {failures[0]})")
    ratios = sorted(a / b for a, b in zip(alone_times, attacked_times))
    return (f"{figure} {statistics.median(alone_times) / statistics.median(attacked_times):.2f} ({target}; "
            f"alone {statistics.median(alone_times):.2f} s, beside {statistics.median(attacked_times):.2f} s; rounds "
            + " ".join(f"{r:.2f}" for r in ratios) + ")")


async def session_status(port, source, session_id):
    """The status a one-file session request from `source` is answered with."""
    try:
        reader, writer = await open_tls(port, source)
    except NETWORK_ERRORS as error:
        return f"not connected ({type(error).__name__})"
    try:
        writer.write(post(b"/api/session", session_request(session_id, [("f", "f.bin", 1)]), b"Connection: close\r\n"))
        await writer.drain()
        status, _ = await asyncio.wait_for(read_answer(reader), 10)
        return str(status)
    except NETWORK_ERRORS as error:
        return f"no answer ({type(error).__name__})"
    finally:
        drop(writer)


# --- trickled bodies ----------------------------------------------------------

TRICKLE_DECLARED = 32 << 20  # the session route's limit: not refused for its length
TRICKLE_BYTES = 1100         # above the 1 KiB a request must deliver in every 30 s of waiting


async def trickle_body(port, source, stop, tally):
    """Starts a session body declaring 32 MiB and sends 1,100 bytes of it every 12-25 s, until answered or stopped."""
    rng = random.Random()
    try:
        reader, writer = await open_tls(port, source)
    except NETWORK_ERRORS:
        tally["not connected"] += 1
        return
    answered = asyncio.create_task(reader.read(4096))
    writer.write(b"POST /api/session HTTP/1.1\r\nHost: receiver\r\nContent-Type: application/json\r\n"
                 b"Content-Length: " + str(TRICKLE_DECLARED).encode() + b"\r\n\r\n")
    try:
        while not stop.is_set() and not answered.done():
            writer.write(b" " * TRICKLE_BYTES)
            await writer.drain()
            stopped = asyncio.create_task(stop.wait())
            await asyncio.wait([answered, stopped], timeout=rng.uniform(12, 25), return_when=asyncio.FIRST_COMPLETED)
            stopped.cancel()
    except NETWORK_ERRORS:
        pass
    if answered.done() and not answered.cancelled() and answered.exception() is None:
        tally["answered " + status_of(answered.result())] += 1
    elif answered.done():
        tally["cut"] += 1
    else:
        tally["held"] += 1
    answered.cancel()
    drop(writer)


async def trickle_phase(args, work, sizes, problems, misses):
    receiver = Receiver(args.build, work, "trickle")
    source = os.path.join(work, "trickle.bin")
    expected = (source, make_file(source, sizes["trickle_upload"]))
    rounds = sizes["rounds"]
    try:
        alone_times = []
        for i in range(rounds):
            alone_times.append(await send_file(args.build, receiver, source, f"alone{i}", work))
            check_arrived(receiver, f"alone{i}", expected, problems)
        stop = asyncio.Event()
        tally = collections.Counter()
        bodies = [asyncio.create_task(trickle_body(receiver.port, host(30, h), stop, tally))
                  for h in range(2) for _ in range(2)]
        await asyncio.sleep(1)  # every body has begun
        third = await session_status(receiver.port, host(30, 2), "third-host")
        attacked_times, failures = [], []
        for i in range(rounds):
            if i:
                await asyncio.sleep(sizes["trickle_spacing"])  # later sends see the bodies after some trickles
            try:
                attacked_times.append(await send_file(args.build, receiver, source, f"beside{i}", work,
                                                     args.send_deadline))
                check_arrived(receiver, f"beside{i}", expected, problems)
            except SendFailed as failure:
                failures.append(str(failure))
        stop.set()
        await asyncio.gather(*bodies)
        if not receiver.alive():
            problems.append("the receiver died beside the trickled bodies")
        print(f"trickled_bodies 4 from 2 hosts declaring {TRICKLE_DECLARED >> 20} MiB ("
              + ", ".join(f"{kind} {count}" for kind, count in sorted(tally.items())) + ")")
        print(f"third_host_session_status {third} (want 201)")
        print(ratio_line("send_ratio_under_trickled_bodies", alone_times, attacked_times, failures))
        if third != "201":
            misses.append(f"a third host's session request beside the trickled bodies was answered {third}")
        if failures:
            misses.append("the paired device's send failed beside the trickled bodies")
    finally:
        receiver.stop()


# --- session flood ------------------------------------------------------------

FLOOD_WORKER = "session-flood"  # the argument that makes this file one flooding host


async def flood_sessions(port, source, connections, tag):
    """Keep-alive connections from `source` opening one-file sessions back to back until stdin ends."""
    tally = collections.Counter()
    stop = asyncio.Event()

    async def one(connection):
        opened = 0
        while not stop.is_set():
            try:
                reader, writer = await open_tls(port, source)
            except NETWORK_ERRORS:
                tally["not connected"] += 1
                await wait_or_stop(stop, 0.1)
                continue
            try:
                while not stop.is_set():
                    opened += 1
                    body = session_request(f"flood-{tag}-{connection}-{opened}", [("f", "f.bin", 1)])
                    writer.write(post(b"/api/session", body))
                    status, _ = await asyncio.wait_for(read_answer(reader), 10)
                    tally[str(status)] += 1
            except NETWORK_ERRORS:
                tally["cut"] += 1
            drop(writer)

    async def until_stdin_ends():
        reader = asyncio.StreamReader()
        await asyncio.get_running_loop().connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)
        await reader.read()
        stop.set()

    await asyncio.gather(until_stdin_ends(), *(one(c) for c in range(connections)))
    print(json.dumps(tally))


class SessionFlood:
    """Hosts of their own, each a process of its own, opening one-file sessions as fast as they can."""

    def __init__(self, port, hosts, connections):
        self.port, self.hosts, self.connections = port, hosts, connections

    async def start(self):
        self.started = time.monotonic()
        self.workers = [await asyncio.create_subprocess_exec(
            sys.executable, os.path.abspath(__file__), FLOOD_WORKER, str(self.port), host(31, h),
            str(self.connections), str(h), stdin=asyncio.subprocess.PIPE, stdout=asyncio.subprocess.PIPE)
            for h in range(self.hosts)]

    async def stop(self):
        """The sessions each answer was given, over all hosts, and how many were opened a second."""
        took = time.monotonic() - self.started
        tally = await worker_tallies(self.workers)
        return tally, tally["201"] / took


def make_folder(root, count, size):
    for i in range(count):
        folder = os.path.join(root, f"d{i % 10}")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"f{i:03d}.bin"), "wb") as f:
            f.write(os.urandom(size))
    return folder_hashes(root)


async def session_flood_phase(args, work, sizes, problems, misses):
    receiver = Receiver(args.build, work, "sessions")
    folder = os.path.join(work, "folder200")
    expected = make_folder(folder, 200, sizes["flood_file"])
    flood = SessionFlood(receiver.port, 8, sizes["flood_connections"])
    failures = []
    try:
        await flood.start()
        await asyncio.sleep(1)  # every host floods
        for i in range(3):
            try:
                await send_file(args.build, receiver, folder, f"flooded{i}", work, args.send_deadline)
                check_folder_arrived(receiver, f"flooded{i}", folder, expected, problems)
            except SendFailed as failure:
                failures.append(str(failure))
        tally, per_second = await flood.stop()
        if not receiver.alive():
            problems.append("the receiver died under the session flood")
        print(f"session_flood 8 hosts x {sizes['flood_connections']} connections, {per_second:.0f} sessions a second ("
              + ", ".join(f"{kind} {count}" for kind, count in sorted(tally.items())) + ")")
        print(f"send_failures_under_session_flood {len(failures)} (target 0; of 3 sends of a 200-file folder"
              + (f"; first: {failures[0]}" if failures else "") + ")")
        if failures:
            misses.append("the paired device's folder send failed beside the session flood")
    finally:
        receiver.stop()


# --- handshake flood ----------------------------------------------------------


class HandshakeFlood:
    """Threads from hosts of their own, each opening a TLS connection and closing it again as soon as its
    handshake is done, back to back: as many handshakes as the receiver takes."""

    def __init__(self, port, threads=40, hosts=10):
        self.port, self.threads, self.hosts = port, threads, hosts
        self.counts = [[0, 0] for _ in range(threads)]  # handshakes, failed connections; one pair a thread
        self.stopping = threading.Event()

    def flood(self, index):
        source = host(32, index % self.hosts)
        context = tls_context()
        counts = self.counts[index]
        while not self.stopping.is_set():
            try:
                plain = socket.create_connection(("127.0.0.1", self.port), timeout=10, source_address=(source, 0))
                with context.wrap_socket(plain):
                    counts[0] += 1
            except OSError:
                counts[1] += 1

    def start(self):
        self.started = time.monotonic()
        self.running = [threading.Thread(target=self.flood, args=(i,), daemon=True) for i in range(self.threads)]
        for thread in self.running:
            thread.start()

    async def stop(self):
        """(handshakes a second, failed connections)."""
        self.stopping.set()
        await asyncio.get_running_loop().run_in_executor(None, lambda: [t.join() for t in self.running])
        took = time.monotonic() - self.started
        return sum(c[0] for c in self.counts) / took, sum(c[1] for c in self.counts)


async def send_beside_flood(args, target, aimed_at, source, name, work, expected, problems, rates):
    """The send to `target` while the handshake flood aims at `aimed_at`; its time, and the flood's rate in `rates`."""
    flood = HandshakeFlood(aimed_at.port)
    flood.start()
    try:
        await asyncio.sleep(1)  # the flood is at full speed
        took = await send_file(args.build, target, source, name, work, args.send_deadline)
        check_arrived(target, name, expected, problems)
        return took
    finally:
        rates.append(await flood.stop())


async def handshake_phase(args, work, sizes, problems, misses):
    target = Receiver(args.build, work, "handshake")
    elsewhere = Receiver(args.build, work, "elsewhere")
    source = os.path.join(work, "handshake.bin")
    expected = (source, make_file(source, sizes["handshake_upload"]))
    try:
        alone = await send_file(args.build, target, source, "alone", work)
        check_arrived(target, "alone", expected, problems)
        elsewhere_times, here_times, failures = [], [], []
        elsewhere_rates, here_rates = [], []
        for i in range(sizes["rounds"]):
            try:
                elsewhere_times.append(await send_beside_flood(
                    args, target, elsewhere, source, f"elsewhere{i}", work, expected, problems, elsewhere_rates))
                here_times.append(await send_beside_flood(
                    args, target, target, source, f"flooded{i}", work, expected, problems, here_rates))
            except SendFailed as failure:
                failures.append(str(failure))
        if not target.alive() or not elsewhere.alive():
            problems.append("a receiver died under the handshake flood")

        def rate_text(rates):
            return (f"{statistics.median(r for r, _ in rates):.0f}/s, {sum(f for _, f in rates)} failed"
                    if rates else "none")

        print(f"handshake_flood 40 threads from 10 hosts (at this receiver {rate_text(here_rates)}; "
              f"at the other {rate_text(elsewhere_rates)}); send alone {alone:.2f} s")
        print(ratio_line("send_ratio_under_handshake_flood", elsewhere_times, here_times, failures,
                         "target >= 0.5; the same flood aimed at another receiver over aimed at this one"))
        if failures:
            misses.append("the paired device's send failed beside the handshake flood")
    finally:
        target.stop()
        elsewhere.stop()


if __name__ == "__main__" and len(sys.argv) == 6 and sys.argv[1] == FLOOD_WORKER:
    asyncio.run(flood_sessions(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), sys.argv[5]))
