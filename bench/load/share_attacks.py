"""Attacks by hosts that each keep within their shares of the receiver: status
answers of a large session that nobody reads, fresh session bodies beside a
100,000-file session request, and sessions kept in use beside the paired
device's sends. Each prints how the receiver or the paired device fared."""

import asyncio
import collections
import hashlib
import json
import os
import statistics
import sys
import time
import uuid

sys.dont_write_bytecode = True

from harness import (NETWORK_ERRORS, PAIRED, GarbledAnswer, PeakWatch, Receiver, SendFailed, check_folder_arrived,
                     drop, host, open_tls, post, read_answer, reset_peak_rss, send_file, session_request, status_of,
                     wait_or_stop, worker_tallies)

ANSWER_ERRORS = NETWORK_ERRORS + (GarbledAnswer,)


def sender_files(count, tag):
    """`count` file entries as the sender harness writes them for a folder of 1 KiB files."""
    return [{"fileId": str(uuid.uuid5(uuid.NAMESPACE_URL, f"/{tag}/d{i % 100:02d}/f{i:06d}.bin")),
             "fileName": f"f{i:06d}.bin", "sizeBytes": 1024, "sha256": hashlib.sha256(f"{tag}{i}".encode()).hexdigest(),
             "modifiedMilliseconds": 1_700_000_000_000 + i, "mimeType": "application/octet-stream",
             "relativePath": f"d{i % 100:02d}/f{i:06d}.bin"} for i in range(count)]


def sender_session_head(session_id):
    """A session body as the sender harness writes it, up to its first file entry."""
    return (b'{"sessionId":' + json.dumps(session_id).encode() + b',"senderDeviceId":"local","senderDeviceName":"load",'
            b'"message":"","folderName":"load","verifyByMetadata":false,"files":[')


def sender_session(session_id, files):
    return sender_session_head(session_id) + ",".join(json.dumps(f, separators=(",", ":")) for f in files).encode() + b"]}"


def make_tiny_folder(root, count, size=1024):
    """`count` files of `size` random bytes in up to 100 sub-folders; their relative paths to their SHA-256."""
    hashes = {}
    for i in range(count):
        relative = os.path.join(f"d{i % 100:02d}", f"f{i:06d}.bin")
        os.makedirs(os.path.join(root, os.path.dirname(relative)), exist_ok=True)
        data = os.urandom(size)
        with open(os.path.join(root, relative), "wb") as f:
            f.write(data)
        hashes[relative] = hashlib.sha256(data).hexdigest()
    return hashes


async def ask(port, source, request, timeout=60):
    """Sends one request over a connection of its own: (status, body)."""
    reader, writer = await open_tls(port, source)
    try:
        writer.write(request)
        await writer.drain()
        return await asyncio.wait_for(read_answer(reader), timeout)
    finally:
        drop(writer)


def get_status(session_id):
    return b"GET /api/session/" + session_id.encode() + b"/status HTTP/1.1\r\nHost: receiver\r\n\r\n"


def settled_rss_mib(receiver):
    reset_peak_rss(receiver.process.pid)
    return receiver.rss_mib()


class PacedReader:
    """Reads a stream at most `piece` bytes every `every` seconds, as a slow peer does; read_answer reads through it."""

    def __init__(self, reader, piece, every):
        self.reader, self.piece, self.every = reader, piece, every
        self.buffer = bytearray()
        self.taken = 0

    async def more(self):
        if self.taken:
            await asyncio.sleep(self.every)
        data = await self.reader.read(self.piece)
        if not data:
            raise asyncio.IncompleteReadError(bytes(self.buffer), None)
        self.taken += len(data)
        self.buffer += data

    async def readuntil(self, separator):
        while (at := self.buffer.find(separator)) < 0:
            await self.more()
        return self.take(at + len(separator))

    async def readexactly(self, count):
        while len(self.buffer) < count:
            await self.more()
        return self.take(count)

    def take(self, count):
        taken = bytes(self.buffer[:count])
        del self.buffer[:count]
        return taken


class SessionKeeper:
    """One host keeping its sessions in use: opens them over one kept-alive connection, then asks each one's status
    every `every` seconds and reads the answers, until stopped."""

    def __init__(self, port, source, sessions, every=5):
        self.port, self.source, self.sessions, self.every = port, source, sessions, every  # sessions: (id, body)
        self.opened, self.asked = collections.Counter(), collections.Counter()
        self.connection = None

    async def request(self, request, tally):
        try:
            if self.connection is None:
                self.connection = await open_tls(self.port, self.source)
            reader, writer = self.connection
            writer.write(request)
            await writer.drain()
            status, _ = await asyncio.wait_for(read_answer(reader), 60)
            tally[str(status)] += 1
        except ANSWER_ERRORS as error:
            tally["no answer (" + type(error).__name__ + ")"] += 1
            if self.connection:
                drop(self.connection[1])
            self.connection = None

    async def open(self):
        for _, body in self.sessions:
            await self.request(post(b"/api/session", body), self.opened)

    async def keep(self, stop):
        while not await wait_or_stop(stop, self.every):
            for session_id, _ in self.sessions:
                await self.request(get_status(session_id), self.asked)
        if self.connection:
            drop(self.connection[1])


class KeptSessions:
    """Keepers started and stopped as one."""

    def __init__(self, keepers):
        self.keepers = keepers
        self.stop_keeping = asyncio.Event()

    async def start(self):
        await asyncio.gather(*(k.open() for k in self.keepers))
        self.running = [asyncio.create_task(k.keep(self.stop_keeping)) for k in self.keepers]

    async def stop(self):
        self.stop_keeping.set()
        await asyncio.gather(*self.running)

    def tally_text(self):
        opened, asked = collections.Counter(), collections.Counter()
        for keeper in self.keepers:
            opened.update(keeper.opened)
            asked.update(keeper.asked)
        words = lambda tally: ", ".join(f"{kind} {count}" for kind, count in sorted(tally.items())) or "none"
        return f"opened: {words(opened)}; status answers: {words(asked)}"


# --- unread status answers ------------------------------------------------------

LONG_ID_CHARACTERS = 400


def long_id_session(session_id, count):
    """A session of `count` files whose ids are 400 characters long, and the ids."""
    ids = [f"{i:08d}".ljust(LONG_ID_CHARACTERS, "x") for i in range(count)]
    return session_request(session_id, [(file_id, f"f{i:06d}.bin", 1) for i, file_id in enumerate(ids)]), ids


async def ask_unread(port, source, session_id, writers, tally):
    """Asks the session's status and reads nothing of the answer."""
    try:
        reader, writer = await open_tls(port, source, limit=1024)
        writers.append(writer)
        writer.write(get_status(session_id))
        await writer.drain()
        tally["asked"] += 1
    except NETWORK_ERRORS:
        tally["not connected"] += 1


async def read_status_slowly(port, source, session_id, ids):
    """Reads the session's status 64 KiB every 100 ms: how it arrived, in words."""
    started = time.monotonic()
    try:
        reader, writer = await open_tls(port, source)
    except NETWORK_ERRORS as error:
        return f"not connected ({type(error).__name__})"
    paced = PacedReader(reader, 64 << 10, 0.1)
    try:
        writer.write(get_status(session_id))
        await writer.drain()
        status, body = await read_answer(paced)
    except ANSWER_ERRORS as error:
        return f"cut after {paced.taken / 2**20:.1f} MiB ({type(error).__name__}: {error})"
    finally:
        drop(writer)
    took = time.monotonic() - started
    if status != 200:
        return f"answered {status}"
    try:
        answer = json.loads(body)
        intact = answer["sessionId"] == session_id and [f["fileId"] for f in answer["files"]] == ids
    except (ValueError, KeyError, TypeError) as error:
        return f"damaged ({type(error).__name__}: {error})"
    return (f"intact ({len(body) / 2**20:.1f} MiB in {took:.1f} s)" if intact
            else "damaged (not the session's files in order)")


async def unread_status_phase(args, work, sizes, problems, misses):
    count, hosts, per_host = sizes["status_files"], 10, sizes["status_per_host"]
    receiver = Receiver(args.build, work, "status")
    session_id = "long-ids"
    try:
        body, ids = long_id_session(session_id, count)
        try:
            opened, answer = await ask(receiver.port, host(60, 0), post(b"/api/session", body), 120)
        except ANSWER_ERRORS as error:
            opened, answer = f"no answer ({type(error).__name__})", b""
        print(f"status_session {count} files with ids of {LONG_ID_CHARACTERS} characters: answered {opened} "
              f"({len(answer) / 2**20:.1f} MiB)")
        if opened != 201:
            print(f"receiver_growth_mib_under_unread_status_answers none (target < 128; the session was answered {opened})")
            misses.append(f"the session of long file ids was answered {opened}, not 201")
            return
        await asyncio.sleep(0.5)
        baseline = settled_rss_mib(receiver)
        watch = PeakWatch(receiver.process.pid, args.rss_guard)
        writers, tally = [], collections.Counter()
        await asyncio.gather(*(ask_unread(receiver.port, host(61, h), session_id, writers, tally)
                               for h in range(hosts) for _ in range(per_host)))
        slow = asyncio.create_task(read_status_slowly(receiver.port, host(62, 0), session_id, ids))
        guard = asyncio.create_task(watch.tripped.wait())
        await asyncio.wait([guard], timeout=sizes["status_seconds"])
        guard.cancel()
        for writer in writers:
            drop(writer)
        await asyncio.sleep(0.2)
        watch.stop()
        slowly = await asyncio.wait_for(slow, 300)
        if not receiver.alive():
            problems.append("the receiver died under unread status answers")
        print(f"unread_status_answers {hosts * per_host} connections from {hosts} hosts for {sizes['status_seconds']} s "
              f"(" + ", ".join(f"{kind} {n}" for kind, n in sorted(tally.items())) + f"); read slowly beside: {slowly}")
        growth = watch.peak_mib - baseline
        print(f"receiver_growth_mib_under_unread_status_answers {watch.figure(baseline)}{watch.note()} (target < 128)")
        if watch.tripped.is_set() or growth >= 128:
            misses.append(f"receiver_growth_mib_under_unread_status_answers {watch.figure(baseline)} (target < 128)")
        if not slowly.startswith("intact"):
            misses.append(f"the status answer read slowly beside unread ones was {slowly}")
    finally:
        receiver.stop()


# --- fresh bodies beside a 100,000-file session -------------------------------------

FRESH_BODIES = "fresh-bodies"  # the argument that makes this file one host of fresh bodies
FRESH_BODY_BYTES = 8 << 20


async def fresh_bodies(port, source):
    """Opens a new session body of 8 MiB every second and sends it at 8 MiB/s, never its end, dropping the one
    before as it starts the next, until stdin ends. Prints "ready" once its bodies are made, then what came of
    them."""
    loop = asyncio.get_running_loop()
    tally, stop = collections.Counter(), asyncio.Event()
    entries = ",".join(json.dumps(f, separators=(",", ":"))
                       for f in sender_files(FRESH_BODY_BYTES // 250, "fresh" + source)).encode()
    piece = 256 << 10
    print("ready", flush=True)

    async def one(number):
        try:
            reader, writer = await open_tls(port, source)
        except NETWORK_ERRORS:
            tally["not connected"] += 1
            return
        answered = asyncio.create_task(reader.read(4096))
        try:
            body = (sender_session_head(f"fresh-{source}-{number}") + entries)[:FRESH_BODY_BYTES - 4096]
            writer.write(b"POST /api/session HTTP/1.1\r\nHost: receiver\r\nContent-Type: application/json\r\n"
                         b"Content-Length: %d\r\n\r\n" % FRESH_BODY_BYTES)
            began = loop.time()
            for at in range(0, len(body), piece):
                writer.write(body[at:at + piece])
                await writer.drain()
                tally["bytes sent"] += len(body[at:at + piece])
                ahead = began + (at + piece) / FRESH_BODY_BYTES - loop.time()
                await asyncio.wait([answered], timeout=max(ahead, 0))
                if answered.done():
                    break
            await answered
            tally["answered " + status_of(answered.result())] += 1
        except NETWORK_ERRORS:
            tally["cut"] += 1
        finally:
            answered.cancel()
            drop(writer)

    async def until_stdin_ends():
        reader = asyncio.StreamReader()
        await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)
        await reader.read()
        stop.set()

    watching = asyncio.create_task(until_stdin_ends())
    began = loop.time()
    number, older = 0, None
    while not stop.is_set():
        newer = asyncio.create_task(one(number))
        number += 1
        if older:
            if not older.done():
                tally["dropped unfinished"] += 1
            older.cancel()
        older = newer
        await wait_or_stop(stop, 1)
    older.cancel()
    await asyncio.gather(older, watching, return_exceptions=True)
    tally["bodies"] = number
    tally["host seconds"] = loop.time() - began
    print(json.dumps(tally))


class Hosts:
    """Hosts of their own, each a process of this file running `role`, until stopped."""

    def __init__(self, role, port, sources):
        self.role, self.port, self.sources = role, port, sources

    async def start(self):
        """Returns once every host is ready to begin."""
        self.workers = [await asyncio.create_subprocess_exec(
            sys.executable, os.path.abspath(__file__), self.role, str(self.port), source,
            stdin=asyncio.subprocess.PIPE, stdout=asyncio.subprocess.PIPE) for source in self.sources]
        for worker in self.workers:
            await worker.stdout.readline()

    async def stop(self):
        tally = await worker_tallies(self.workers)
        return tally


async def timed_session(port, body, session_id, files):
    """Opens the session from the paired address over a new connection: (seconds until its answer is read whole, or
    None when it is not a 201 of every file; what it was answered)."""
    started = time.monotonic()
    try:
        status, answer = await ask(port, PAIRED, post(b"/api/session", body, b"Connection: close\r\n"), 300)
    except ANSWER_ERRORS as error:
        return None, f"no answer ({type(error).__name__})"
    took = time.monotonic() - started
    if status != 201:
        return None, f"answered {status}: {answer[:200].decode(errors='replace')}"
    try:
        urls = len(json.loads(answer)["uploadUrls"])
    except (ValueError, KeyError, TypeError):
        urls = None
    if urls != files:
        return None, f"answered 201 with {urls} upload addresses of {files}"
    try:
        await ask(port, PAIRED, post(b"/api/session/" + session_id.encode() + b"/cancel", b""), 30)
    except ANSWER_ERRORS:
        pass
    return took, "201"


async def fresh_bodies_phase(args, work, sizes, problems, misses):
    count, rounds, hosts = 100_000, sizes["fresh_rounds"], 10
    files = sender_files(count, "big")
    template = sender_session("big", files)
    body_for = lambda session_id: template.replace(b'"sessionId":"big"', b'"sessionId":' + json.dumps(session_id).encode(), 1)
    receiver = Receiver(args.build, work, "fresh")
    try:
        alone, beside, answers, tally = [], [], [], collections.Counter()
        for i in range(rounds):
            took, answered = await timed_session(receiver.port, body_for(f"big-alone-{i}"), f"big-alone-{i}", count)
            alone.append(took)
            answers.append(("alone", answered))
            attack = Hosts(FRESH_BODIES, receiver.port, [host(63, h) for h in range(hosts)])
            await attack.start()
            await asyncio.sleep(2)  # every host has dropped a body for a new one
            took, answered = await timed_session(receiver.port, body_for(f"big-beside-{i}"), f"big-beside-{i}", count)
            beside.append(took)
            answers.append(("beside", answered))
            tally.update(await attack.stop())
        if not receiver.alive():
            problems.append("the receiver died beside the fresh bodies")
        rate = tally.pop("bytes sent", 0) / max(tally.pop("host seconds", 0), 1e-9) / 2**20
        print(f"fresh_bodies {hosts} hosts, a new {FRESH_BODY_BYTES >> 20} MiB body each a second, {rate:.1f} MiB/s "
              "a host (" + ", ".join(f"{kind} {n}" for kind, n in sorted(tally.items())) + f"); a "
              f"{len(template) / 2**20:.1f} MiB session request of {count} files")
        failed = [f"{when}: {answered}" for when, answered in answers if answered != "201"]
        times = lambda taken: " ".join(f"{t:.2f}" if t is not None else "failed" for t in taken)
        print(f"session_100k_seconds alone {times(alone)} beside {times(beside)}")
        if failed:
            print(f"session_100k_ratio_beside_fresh_bodies none (target <= 3; {failed[0]})")
            misses.append(f"the paired device's 100,000-file session request was not answered 201 ({failed[0]})")
            return
        ratio = statistics.median(beside) / statistics.median(alone)
        print(f"session_100k_ratio_beside_fresh_bodies {ratio:.2f} (target <= 3; alone {statistics.median(alone):.2f} s, "
              f"beside {statistics.median(beside):.2f} s)")
        if ratio > 3:
            misses.append(f"session_100k_ratio_beside_fresh_bodies {ratio:.2f} (target <= 3)")
    finally:
        receiver.stop()


# --- sessions in use beside the paired device's sends ---------------------------------


async def sends_beside(args, receiver, work, folder, expected, names, timeout, problems):
    """The paired device's sends of `folder`, one after another: their times and failures."""
    times, failures = [], []
    for name in names:
        try:
            times.append(await send_file(args.build, receiver, folder, name, work, timeout))
            check_folder_arrived(receiver, name, folder, expected, problems)
        except SendFailed as failure:
            failures.append(str(failure))
    return times, failures


def failures_line(figure, failures, sends, what):
    return (f"{figure} {len(failures)} (target 0; {sends} send{'s' if sends > 1 else ''} of {what}"
            + (f"; first: {failures[0]}" if failures else "") + ")")


async def busy_sessions_phase(args, work, sizes, problems, misses):
    count, rounds = sizes["busy_files"], sizes["busy_rounds"]
    # 4,545 files a session beside a 100,000-file folder, scaled with the folder.
    per_session, hosts, sessions = count * 4545 // 100_000, 6, 4
    folder = os.path.join(work, "busy-folder")
    expected = make_tiny_folder(folder, count)
    os.sync()
    receiver = Receiver(args.build, work, "busy", flush=False)
    kept = KeptSessions([SessionKeeper(receiver.port, host(64, h), [
        (f"busy-{h}-{s}", sender_session(f"busy-{h}-{s}", sender_files(per_session, f"busy-{h}-{s}")))
        for s in range(sessions)]) for h in range(hosts)])
    try:
        await kept.start()
        times, failures = await sends_beside(args, receiver, work, folder, expected, [f"busy{i}" for i in range(rounds)],
                                             sizes["busy_deadline"], problems)
        await kept.stop()
        if not receiver.alive():
            problems.append("the receiver died beside the sessions kept in use")
        short = " (short: a smaller folder)" if count < 100_000 else ""
        print(f"busy_sessions {hosts} hosts x {sessions} sessions of {per_session} files, each asked every 5 s, beside "
              f"{count}-file sends{short} ({kept.tally_text()}); sends "
              + (" ".join(f"{t:.1f} s" for t in times) or "none completed"))
        print(failures_line("send_100k_failures_beside_hosts_within_share", failures, rounds,
                            f"a {count}-file folder{short}"))
        if failures:
            misses.append("the paired device's folder send failed beside hosts keeping sessions within their share")
    finally:
        receiver.stop()


async def crowd_phase(args, work, sizes, problems, misses):
    hosts, sessions, sends = 20, 4, sizes["crowd_sends"]
    folder = os.path.join(work, "crowd-folder")
    expected = make_tiny_folder(folder, 20, 4096)
    receiver = Receiver(args.build, work, "crowd")
    kept = KeptSessions([SessionKeeper(receiver.port, host(65, h), [
        (f"crowd-{h}-{s}", session_request(f"crowd-{h}-{s}", [("f", "f.bin", 1)])) for s in range(sessions)])
        for h in range(hosts)])
    try:
        await kept.start()
        # Each send from a state of its own: the paired device's first send every time.
        times, failures = await sends_beside(args, receiver, work, folder, expected, [f"first{i}" for i in range(sends)],
                                             args.send_deadline, problems)
        await kept.stop()
        if not receiver.alive():
            problems.append("the receiver died beside the crowd of sessions")
        print(f"crowd_sessions {hosts} hosts x {sessions} one-file sessions, each asked every 5 s ({kept.tally_text()}); "
              "first sends " + (" ".join(f"{t:.2f} s" for t in times) or "none completed"))
        print(failures_line("first_send_failures_beside_20_hosts_x_4_sessions", failures, sends,
                            "a 20-file folder, each the device's first"))
        if failures:
            misses.append("the paired device's first send failed beside 20 hosts keeping 4 sessions each")
    finally:
        receiver.stop()


if __name__ == "__main__" and len(sys.argv) == 4 and sys.argv[1] == FRESH_BODIES:
    asyncio.run(fresh_bodies(int(sys.argv[2]), sys.argv[3]))
