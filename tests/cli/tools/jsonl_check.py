#!/usr/bin/python3
"""Checks a quorvel-cli --format=jsonl stream: every line is one object that the
report schema accepts, the stream ends with exactly one summary, and, given the text
report (/o file) the same run wrote, the objects tell line for line what it tells.

Usage: jsonl_check.py SCHEMA STREAM [REPORT]
Prints what does not agree and exits 1; exits 0 when all agrees."""
import json
import sys

import jsonschema


def load_stream(schema_path, stream_path):
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft7Validator.check_schema(schema)
    validator = jsonschema.Draft7Validator(schema)
    problems = []
    objects = []
    with open(stream_path, "rb") as f:
        raw = f.read()
    if raw and not raw.endswith(b"\n"):
        problems.append("the stream does not end with a line break")
    for number, line in enumerate(raw.decode("utf-8").split("\n")[:-1], 1):
        try:
            obj = json.loads(line)
        except ValueError as error:
            problems.append(f"line {number} is no JSON: {error}: {line[:200]}")
            continue
        for error in validator.iter_errors(obj):
            problems.append(f"line {number}: {error.message} at {list(error.absolute_path)}")
        objects.append(obj)
    summaries = [o for o in objects if o.get("type") == "summary"]
    if len(summaries) != 1 or objects[-1:] != summaries:
        problems.append(f"{len(summaries)} summary objects; the stream must end with exactly one")
    return objects, problems


def expected_report_lines(objects):
    """The text report's lines as the objects tell them, in order (summary excluded)."""
    lines = []
    for o in objects:
        if o["type"] == "folder":
            lines += ["Could not search : " + o["path"], o["message"]]
        elif o["type"] == "file" and o["findings"]:
            lines.append("Processing file : " + o["path"])
            lines += [f["message"] for f in o["findings"]]
    return lines


def compare_report(objects, report_path):
    problems = []
    with open(report_path, "rb") as f:
        text = f.read().decode("cp1252", errors="replace")
    report = text.split("\r\n")
    if report and report[-1] == "":
        report.pop()
    summary = report.pop() if report else ""
    # The report file is in the ANSI code page: compare what it can hold.
    expected = [line.encode("cp1252", errors="replace").decode("cp1252") for line in expected_report_lines(objects)]
    if report != expected:
        for i in range(max(len(report), len(expected))):
            a = report[i] if i < len(report) else "<none>"
            b = expected[i] if i < len(expected) else "<none>"
            if a != b:
                problems.append(f"report line {i + 1}: {a!r}\n  but the stream says {b!r}")
                if len(problems) > 10:
                    break
    totals = [o for o in objects if o["type"] == "summary"]
    if totals:
        s = totals[-1]
        head = f"Found {s['files']} files in {s['folders']} directories"
        if not summary.startswith(head):
            problems.append(f"report summary {summary!r} does not begin with {head!r}")
        counted = {}
        for o in objects:
            for f in o.get("findings", []) if o["type"] == "file" else []:
                counted[f["kind"]] = counted.get(f["kind"], 0) + 1
        if counted != s["findings"]:
            problems.append(f"summary findings {s['findings']} but the files hold {counted}")
        files = sum(1 for o in objects if o["type"] == "file")
        if files != s["files_processed"]:
            problems.append(f"{files} file objects but files_processed is {s['files_processed']}")
    return problems


def main():
    objects, problems = load_stream(sys.argv[1], sys.argv[2])
    if len(sys.argv) > 3 and not problems:
        problems += compare_report(objects, sys.argv[3])
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
