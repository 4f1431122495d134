"""What the load program's phases share: the receiver harness, the sender
harness's runs, loopback hosts and small TLS and HTTP helpers."""

import asyncio
import collections
import hashlib
import json
import os
import shutil
import signal
import ssl
import subprocess
import sys
import time

PAIRED = "127.0.0.1"       # the sender harness connects from here


def tls_context():
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE  # the receiver's certificate is self-signed; nothing here is trusted
    return context


def host(block, index):
    """One of many loopback addresses, each a host of its own to the receiver."""
    return f"127.0.{block}.{1 + index % 250}"


def rss_kib(pid, field):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def reset_peak_rss(pid):
    """Makes the process's peak resident memory (VmHWM) start again from what it holds now."""
    with open(f"/proc/{pid}/clear_refs", "w") as refs:
        refs.write("5")


class PeakWatch:
    """Samples a process's resident memory until stopped, and sets `tripped` once it passes `guard_mib`:
    a program without a bound would otherwise take the machine's memory."""

    def __init__(self, pid, guard_mib):
        self.pid, self.guard_mib = pid, guard_mib
        self.peak_mib = 0.0
        self.tripped = asyncio.Event()
        self.task = asyncio.create_task(self.watch())

    async def watch(self):
        while True:
            try:
                self.peak_mib = max(self.peak_mib, rss_kib(self.pid, "VmHWM") / 1024)
            except OSError:
                return  # the process has ended
            if self.peak_mib > self.guard_mib:
                self.tripped.set()
            await asyncio.sleep(0.05)

    def stop(self):
        self.task.cancel()

    def figure(self, baseline_mib):
        """The growth over `baseline_mib`; at least that when the guard stopped it."""
        return f"{'>= ' if self.tripped.is_set() else ''}{self.peak_mib - baseline_mib:.1f}"

    def note(self):
        return f" (stopped at the {self.guard_mib} MiB guard)" if self.tripped.is_set() else ""


def cpu_seconds(pid):
    """User and system time of a process so far."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def sha256_of(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def make_file(path, size):
    with open(path, "wb") as f:
        block = os.urandom(1 << 20)
        for i in range(size >> 20):
            f.write(bytes([i & 0xFF]) + block[1:])
    return sha256_of(path)


class Receiver:
    def __init__(self, build, work, name, flush=True):
        """`flush` False never waits for the disk (--no-flush): for sends whose cost is not the disk's."""
        self.received = os.path.join(work, name, "received")
        prefs = os.path.join(work, name, "prefs")
        os.makedirs(self.received)
        self.process = subprocess.Popen(
            [os.path.join(build, "tests", "tools", "receiver"), "--port", "0", "--received", self.received,
             "--preferences", prefs, "--listen", "127.0.0.1"] + ([] if flush else ["--no-flush"]),
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.fingerprint = self.process.stdout.readline().strip()
        port_line = self.process.stdout.readline().strip()
        if not port_line.startswith("port "):
            sys.exit("receiver did not start: " + self.process.stderr.read())
        self.port = int(port_line.split()[1])

    def alive(self):
        return self.process.poll() is None

    def rss_mib(self, field="VmRSS"):
        return rss_kib(self.process.pid, field) / 1024 if self.alive() else 0

    def stop(self):
        if self.alive():
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()


class SendFailed(Exception):
    pass


async def send_file(build, receiver, path, name, work, timeout=None):
    """Runs the sender harness once on a file or a folder; answers its wall time in seconds. A send still running
    after `timeout` seconds is ended and counts as failed."""
    state = os.path.join(work, "sender-" + name)
    os.sync()  # each upload starts with no other upload's bytes still to be written back
    started = time.monotonic()
    process = await asyncio.create_subprocess_exec(
        os.path.join(build, "tests", "tools", "sender"), "--host", PAIRED, "--port", str(receiver.port),
        "--fingerprint", receiver.fingerprint, "--name", name, "--state", state, "--quiet", "--no-checksum", path,
        stdout=asyncio.subprocess.PIPE, stderr=asyncio.subprocess.PIPE)
    try:
        out, err = await asyncio.wait_for(process.communicate(), timeout)
    except asyncio.TimeoutError:
        process.kill()
        await process.wait()
        raise SendFailed(f"the {name} upload did not end within {timeout} s")
    took = time.monotonic() - started
    if process.returncode != 0:
        ended = f"signal {signal.Signals(-process.returncode).name}" if process.returncode < 0 else f"exit status {process.returncode}"
        raise SendFailed(f"the {name} upload failed ({ended}): {out.decode().strip()} {err.decode().strip()}")
    # The send's own time as the harness measured it ("sent <files> <bytes> in <ms> ms"): this
    # program's event loop, busy with an attack, may see the end late.
    for line in out.decode().splitlines():
        words = line.split()
        if len(words) == 6 and words[0] == "sent" and words[5] == "ms":
            return float(words[4]) / 1000
    return took


def folder_hashes(root):
    """Relative path to SHA-256 of every file under `root`."""
    hashes = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            hashes[os.path.relpath(path, root)] = sha256_of(path)
    return hashes


def check_folder_arrived(receiver, name, folder, expected, problems):
    """`expected`: folder_hashes of the folder sent by the sender harness named `name`."""
    received = os.path.join(receiver.received, name, os.path.basename(folder))
    if folder_hashes(received) != expected:
        problems.append(f"the folder send {name} arrived damaged or incomplete")
    shutil.rmtree(os.path.join(receiver.received, name), ignore_errors=True)


def check_arrived(receiver, name, expected, problems):
    received = os.path.join(receiver.received, name, os.path.basename(expected[0]))
    if not os.path.isfile(received) or sha256_of(received) != expected[1]:
        problems.append(f"the upload {name} arrived damaged or not at all")
    shutil.rmtree(os.path.dirname(received), ignore_errors=True)


async def open_tls(port, source, limit=1 << 16):
    """A TLS connection from `source`; its reader stops taking bytes from the socket past about 2 x `limit`."""
    return await asyncio.wait_for(
        asyncio.open_connection("127.0.0.1", port, ssl=tls_context(), local_addr=(source, 0), limit=limit), 10)


class GarbledAnswer(Exception):
    pass


async def read_answer(reader):
    """One HTTP answer, of a declared length or chunked: (status, body). Raises GarbledAnswer for one that is not
    HTTP."""
    head = await reader.readuntil(b"\r\n\r\n")
    fields = {}
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        fields[name.strip().lower()] = value.strip()
    try:
        status = int(head.split(b" ", 2)[1])
        if b"chunked" not in fields.get(b"transfer-encoding", b"").lower():
            return status, await reader.readexactly(int(fields.get(b"content-length", b"0")))
        body = bytearray()
        while size := int((await reader.readuntil(b"\r\n")).split(b";")[0], 16):
            body += await reader.readexactly(size)
            if await reader.readexactly(2) != b"\r\n":
                raise GarbledAnswer("a chunk does not end where its size says")
        while await reader.readuntil(b"\r\n") != b"\r\n":
            pass  # trailers
        return status, bytes(body)
    except (ValueError, IndexError) as error:
        raise GarbledAnswer(str(error)) from error


def session_request(session_id, files):
    """The body of a session request for `files`: (file id, name, size) triples."""
    return json.dumps({"sessionId": session_id, "files": [
        {"fileId": file_id, "fileName": name, "sizeBytes": size} for file_id, name, size in files]}).encode()


def status_of(answer):
    """The status of an answer's first bytes, or what came instead of one."""
    if answer.startswith(b"HTTP/1.1 "):
        return answer[9:12].decode()
    return "closed" if not answer else "garbled"


def post(path, body, extra=b""):
    return (b"POST " + path + b" HTTP/1.1\r\nHost: receiver\r\nContent-Type: application/json\r\n" + extra +
            b"Content-Length: " + str(len(body)).encode() + b"\r\n\r\n" + body)


async def wait_or_stop(stop, seconds):
    """Waits `seconds`; True when `stop` was set meanwhile."""
    try:
        await asyncio.wait_for(stop.wait(), seconds)
        return True
    except asyncio.TimeoutError:
        return False


NETWORK_ERRORS = (OSError, ssl.SSLError, asyncio.TimeoutError, asyncio.IncompleteReadError, ConnectionError)


async def worker_tallies(workers):
    """Closes each worker's input, so that it ends, and adds up the JSON tallies they print."""
    tally = collections.Counter()
    for worker in workers:
        worker.stdin.close()
    for worker in workers:
        out, _ = await worker.communicate()
        if out.strip():
            tally.update(json.loads(out))
    return tally


def drop(writer):
    """Cuts a connection at once; one that the network broke already closes by itself."""
    if not writer.transport.is_closing():
        writer.transport.abort()
