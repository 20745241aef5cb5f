#!/usr/bin/env python3
"""Writes src/rules/convertpaths.inc: every element path below the root that
the current DK subset's schemas (GBIC_5) allow, by walking every element of
every complex type from the root (a restriction lists its whole content).

    scripts/convert-paths.py SCHEMA_FOLDER > src/rules/convertpaths.inc

SCHEMA_FOLDER holds current/dk/pain.001.001.09_GBIC_5.xsd and
current/dk/pain.008.001.08_GBIC_5.xsd (the folder of the build's schemas)."""
import sys
import xml.etree.ElementTree as ET

XS = '{http://www.w3.org/2001/XMLSchema}'


def paths(schema):
    root = ET.parse(schema).getroot()
    types = {c.get('name'): c for c in root if c.tag in (XS + 'complexType', XS + 'simpleType')}
    document = [c for c in root if c.tag == XS + 'element'][0]
    found = set()

    def walk(type_name, path, depth):
        node = types.get(type_name)
        if node is None or node.tag == XS + 'simpleType' or depth > 14:
            return
        for element in node.iter(XS + 'element'):
            child = path + '/' + element.get('name') if path else element.get('name')
            found.add(child)
            walk(element.get('type'), child, depth + 1)

    walk(document.get('type'), '', 0)
    return sorted(found)


folder = sys.argv[1]
print('// The element paths the current DK subset allows below the root, generated from')
print("// the subset's schemas (GBIC_5) by walking every element of every type.")
print('// Written by scripts/convert-paths.py; regenerate it when the subset changes.')
print('')
for name, schema in (('kCreditTransferPaths', 'pain.001.001.09_GBIC_5.xsd'),
                     ('kDirectDebitPaths', 'pain.008.001.08_GBIC_5.xsd')):
    print('constexpr const char* %s[] = {' % name)
    for p in paths(folder + '/current/dk/' + schema):
        print('    "%s",' % p)
    print('};')
    print('')
