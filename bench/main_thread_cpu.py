#!/usr/bin/env python3
"""The main thread's CPU per frame of the game as a player runs it, paced to its frame rate.
Starts COMMAND (the binary's built-in run in a window, which the frame pacer paces at 60 frames
a second), and reads the main thread's and the whole process's CPU time from /proc after
--from seconds and again after --to seconds of wall time; prints one JSON line with each per
frame of --fps (what the pacer aims at), then stops the process.

    xvfb-run -a -s "-screen 0 1280x1024x24" bench/main_thread_cpu.py -- \\
        build/release/zelk-drift --seed 1 --autoplay --seconds 60 --data-dir DIR
"""
import argparse, json, os, subprocess, sys, time


def cpu_seconds(stat_path):
    with open(stat_path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks  # utime + stime


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--from", dest="start", type=float, default=3)
    parser.add_argument("--to", dest="end", type=float, default=13)
    parser.add_argument("--fps", type=float, default=60)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command or args.end <= args.start:
        parser.error("give --from before --to and the command after --")
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    main_stat = f"/proc/{process.pid}/task/{process.pid}/stat"
    whole_stat = f"/proc/{process.pid}/stat"
    try:
        time.sleep(args.start)
        main0, whole0, wall0 = cpu_seconds(main_stat), cpu_seconds(whole_stat), time.monotonic()
        time.sleep(args.end - args.start)
        main1, whole1, wall1 = cpu_seconds(main_stat), cpu_seconds(whole_stat), time.monotonic()
    except FileNotFoundError:
        sys.exit(f"main_thread_cpu: {' '.join(command)} ended before {args.end} s")
    finally:
        process.kill()
        process.wait()
    frames = (wall1 - wall0) * args.fps
    print(json.dumps({"main_us_per_frame": round((main1 - main0) / frames * 1e6, 1),
                      "process_us_per_frame": round((whole1 - whole0) / frames * 1e6, 1),
                      "seconds": round(wall1 - wall0, 2)}))


if __name__ == "__main__":
    main()
