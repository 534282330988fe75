#!/usr/bin/env python3
"""Cold starts of the game's binary, timed to its first frame and to its exit.

Each run starts COMMAND with a script that runs one frame and then prints one line
(`frames 1`, `dump hash`): the first line on its standard output marks the end of the first
frame; the process's end marks the exit, so the exit is timed after the last frame instead of
counted in the start. `{script}` in COMMAND is the script's path and `{data}` the data folder:
with --fresh it is emptied before every run (a first start: the save database is made), with
--existing it is made by one untimed run first and kept (a start with saves). Prints one JSON
line: the medians and every run, in milliseconds.

    bench/cold_start.py --runs 20 --fresh -- build/release/zelk-drift --headless --seed 1 \\
        --data-dir {data} --script {script}
"""
import argparse, json, os, shutil, statistics, subprocess, sys, tempfile, time


def one_run(command):
    with tempfile.TemporaryFile() as err:
        start = time.monotonic()
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=err)
        line = process.stdout.readline()
        first_frame = time.monotonic()
        process.stdout.read()
        process.wait()
        end = time.monotonic()
        if process.returncode != 0 or not line:
            err.seek(0)
            sys.exit(f"cold_start: {' '.join(command)} failed (status {process.returncode}):\n"
                     + err.read().decode(errors="replace")[-2000:])
    return (first_frame - start) * 1000, (end - first_frame) * 1000


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=20)
    saves = parser.add_mutually_exclusive_group(required=True)
    saves.add_argument("--fresh", action="store_true", help="an empty data folder every run")
    saves.add_argument("--existing", action="store_true", help="one data folder, made first")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command or args.runs < 1:
        parser.error("give the runs (at least 1) and the command after --")
    work = tempfile.mkdtemp(prefix="cold-start-")
    try:
        script, data = os.path.join(work, "first-frame.txt"), os.path.join(work, "data")
        with open(script, "w") as f:
            f.write("frames 1\ndump hash\n")
        argv = [a.replace("{script}", script).replace("{data}", data) for a in command]
        if args.existing:
            one_run(argv)
        frames, exits = [], []
        for _ in range(args.runs):
            if args.fresh:
                shutil.rmtree(data, ignore_errors=True)
            first_frame, exit_after = one_run(argv)
            frames.append(round(first_frame, 2))
            exits.append(round(exit_after, 2))
        print(json.dumps({"first_frame_ms": statistics.median(frames),
                          "exit_after_last_frame_ms": statistics.median(exits),
                          "runs": args.runs, "first_frame_runs": frames, "exit_runs": exits}))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
