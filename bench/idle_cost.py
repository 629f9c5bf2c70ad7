#!/usr/bin/env python3
"""What the program costs while nothing happens, next to a minimal Qt tray application
(bench_minimal_tray) measured the same way in the same session.

Starts a private Xvfb with openbox (and, in the second round, without a tray: trayer is left out),
starts both programs with private XDG folders, lets them settle, then samples /proc for the
measured interval: CPU time, context switches of all threads, wake-ups of the main thread
(its voluntary switches: each is one sleep ended by a timer or an event) and the resident set.
Every process it starts it stops by pid.

    bench/idle_cost.py <build tree> [--settle 10] [--measure 60]
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HZ = os.sysconf("SC_CLK_TCK")


def free_display():
    n = 120
    while os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
        n += 1
    return f":{n}"


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def switches(pid):
    """Context switches per thread (tid -> count), and the main thread's voluntary ones."""
    per_thread = {}
    main = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                values = {line.split(":")[0]: line.split(":")[1].strip() for line in f if ":" in line}
        except FileNotFoundError:
            continue  # the thread ended in between
        v = int(values["voluntary_ctxt_switches"])
        per_thread[tid] = v + int(values["nonvoluntary_ctxt_switches"])
        if tid == str(pid):
            main = v
    return per_thread, main


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def sample(pid):
    total, main = switches(pid)
    return cpu_ticks(pid), total, main, time.monotonic()


def measure(programs, settle, interval):
    time.sleep(settle)
    before = {name: sample(p.pid) for name, p in programs.items()}
    time.sleep(interval)
    result = {}
    for name, p in programs.items():
        if p.poll() is not None:
            raise SystemExit(f"{name} ended during the measurement (status {p.returncode})")
        ticks, threads, main, now = sample(p.pid)
        t0, threads0, m0, n0 = before[name]
        seconds = now - n0
        # Threads that ended in between took their counts with them; new ones count from zero.
        total = sum(count - threads0.get(tid, 0) for tid, count in threads.items())
        result[name] = {
            "cpu %": 100.0 * (ticks - t0) / HZ / seconds,
            "switches/s": total / seconds,
            "wake-ups/s": (main - m0) / seconds,
            "RSS MB": rss_kib(p.pid) / 1024.0,
        }
    return result


def run_round(build, with_tray, settle, interval):
    started = []
    home = tempfile.mkdtemp(prefix="paneloom-idle-")
    env = dict(os.environ)
    display = free_display()
    env.update({"DISPLAY": display, "HOME": home, "XDG_CONFIG_HOME": f"{home}/config",
                "XDG_DATA_HOME": f"{home}/data", "XDG_STATE_HOME": f"{home}/state",
                "XDG_CACHE_HOME": f"{home}/cache", "QT_QPA_PLATFORM": "xcb"})
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL, "env": env}
    try:
        started.append(subprocess.Popen(["Xvfb", display, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                                        **quiet))
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{display[1:]}"):
                break
            time.sleep(0.05)
        time.sleep(0.3)
        rc = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "openbox-rc.xml")
        started.append(subprocess.Popen(["openbox", "--config-file", rc], **quiet))
        if with_tray:
            started.append(subprocess.Popen(["trayer", "--edge", "top", "--align", "right"], **quiet))
        time.sleep(1.0)
        programs = {
            "Paneloom": subprocess.Popen([os.path.join(build, "Paneloom.app", "Paneloom")], **quiet),
            "minimal tray app": subprocess.Popen([os.path.join(build, "bench", "bench_minimal_tray")], **quiet),
        }
        started.extend(programs.values())
        return measure(programs, settle, interval)
    finally:
        for p in reversed(started):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--settle", type=float, default=10)
    parser.add_argument("--measure", type=float, default=60)
    args = parser.parse_args()
    for tool in ("Xvfb", "openbox", "trayer"):
        if not shutil.which(tool):
            raise SystemExit(f"{tool} is missing (scripts/setup installs it)")
    columns = ("cpu %", "switches/s", "wake-ups/s", "RSS MB")
    print(f"{'':28}" + "".join(f"{c:>12}" for c in columns))
    for with_tray in (True, False):
        result = run_round(args.build, with_tray, args.settle, args.measure)
        label = "with a tray" if with_tray else "without a tray"
        for name, values in result.items():
            print(f"{name + ', ' + label:28}" + "".join(f"{values[c]:12.3f}" for c in columns))
        base = result["minimal tray app"]["RSS MB"]
        print(f"{'RSS ratio, ' + label:28}{result['Paneloom']['RSS MB'] / base:12.2f}")
    sys.stdout.flush()


if __name__ == "__main__":
    main()
