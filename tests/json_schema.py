#!/usr/bin/env python3
"""Validates the JSON of valorix-check against doc/valorix-check.schema.json.

    json_schema.py VALORIX_CHECK SCHEMA SOURCE_DIR

Checks a file of each verdict (a positive one of edition 3.0 and one of 3.9
with an SCL directory, a file with errors, hints and warnings, a file that is
not well-formed, read from standard input, a payment file with two blocks and
two currencies, a missing file and a folder, which are not checked, and a file
with values outside the banks' character set, against a schema of the tests
that stands in for the 3.0 one) and validates every line it prints; payment
files carry a "summary", the others none; status reports and statements
with returns a "statusReport". Exit 0 when all of them are valid."""
import json
import os
import subprocess
import sys
import tempfile

import jsonschema

check, schema_path, source = sys.argv[1:4]
with open(schema_path, encoding="utf-8") as f:
    schema = json.load(f)
jsonschema.Draft7Validator.check_schema(schema)
validator = jsonschema.Draft7Validator(schema)

with tempfile.TemporaryDirectory() as home:
    env = dict(os.environ, XDG_DATA_HOME=home + "/data", XDG_CONFIG_HOME=home + "/config")
    scl = home + "/NVSCL.INI"
    subprocess.run([check, "--import-scl", source + "/tests/fixtures/scl/scl-directory.csv", scl], env=env,
                   check=True, stdout=subprocess.DEVNULL)
    runs = [
        ([source + "/examples/ueberweisung-pain.001.001.03.xml",
          source + "/tests/fixtures/rules/credit-transfer-2019.xml"], b""),
        (["--scl", scl, source + "/examples/ueberweisung-pain.001.001.09.xml"], b""),
        ([source + "/tests/fixtures/rules/summary-two-blocks.xml"], b""),
        ([source + "/tests/fixtures/addresses/swiss-payee.xml", source + "/tests/fixtures/addresses/foreign-usd.xml"],
         b""),
        ([source + "/tests/fixtures/status/pain.002.001.10-name-check.xml",
          source + "/tests/fixtures/status/container.nnn.003.02-two-reports.xml",
          source + "/tests/fixtures/status/camt.054-two-returns.xml"], b""),
        ([home + "/fehlt.xml", home], b""),
        (["--sax", "--name", "kaputt.xml", "-"], b"<?xml version=\"1.0\"?>\n<Document><a></Document>"),
    ]
    # Character-set findings: a data folder of their own, whose 3.0 credit
    # transfer schema is the tests' schema of both character-set patterns.
    charset_env = dict(env, XDG_DATA_HOME=home + "/charset")
    subprocess.run([check, source + "/examples/ueberweisung-pain.001.001.03.xml"], env=charset_env,
                   stdout=subprocess.DEVNULL)
    folders = [d for d, _, files in os.walk(home + "/charset") if "XSDVERS.INI" in files]
    if len(folders) != 1:
        sys.exit(f"no data folder of its own for the character-set file: {folders}")
    with open(source + "/tests/fixtures/charset/charset.xsd", "rb") as src, \
            open(folders[0] + "/pain.001.001.03.xsd", "wb") as dst:
        dst.write(src.read())
    runs.append((["--name", "zeichen.xml", "-"],
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document "
                 "xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\">\n<Basic>Euro \u20ac</Basic>\n"
                 "<Req>ok</Req>\n</Document>".encode("utf-8"), charset_env))
    objects = []
    for args, stdin, *run_env in runs:
        done = subprocess.run([check, "--json"] + args, env=run_env[0] if run_env else env, input=stdin,
                              capture_output=True)
        lines = done.stdout.decode("utf-8").splitlines()
        statuses = []
        for line in lines:
            obj = json.loads(line)
            errors = sorted(validator.iter_errors(obj), key=lambda e: list(e.path))
            for e in errors:
                print(f"{obj.get('file')}: {'/'.join(map(str, e.path))}: {e.message}")
            if errors:
                sys.exit(1)
            objects.append(obj)
            statuses.append(obj["status"])
        if done.returncode != max(statuses, default=0):
            sys.exit(f"{args}: exit status {done.returncode}, the files say {statuses}")

if sorted(o["status"] for o in objects if o["checkState"] == -1) != [2, 2]:
    sys.exit("the missing file and the folder have no line of their own")
if sum(1 for o in objects if "statusReport" in o) != 3:
    sys.exit("the status reports and the statement have no \"statusReport\"")
seen = {o["verdict"] for o in objects}
severities = {d["severity"] for o in objects for d in o["details"]}
if seen != {"valid", "invalid"} or not {"error", "warning", "hint", "charset"} <= severities:
    sys.exit(f"not every verdict and severity was seen: {seen} {severities}")
if not any(o["subset"] == 5 and o["sclDate"] for o in objects):
    sys.exit("no file with a DK subset and an SCL date")
if [o["file"] for o in objects][-2] != "kaputt.xml":
    sys.exit("standard input is not reported under its --name")
slips = [o["summary"] for o in objects if "summary" in o]
if not any(len(s["blocks"]) == 2 and len(s["totals"]["sums"]) == 2 for s in slips):
    sys.exit("no summary of two blocks and two currencies")
if "summary" in objects[-2] or "summary" not in objects[0]:
    sys.exit("the summary is not where the payment files are")
charset = objects[-1]
if (charset["file"], charset["verdict"], charset["status"]) != ("zeichen.xml", "valid", 0) or \
        {d["severity"] for d in charset["details"]} != {"charset"}:
    sys.exit(f"character-set findings alone do not leave the file correct: {charset}")
print(f"json_schema.py: {len(objects)} objects valid")
