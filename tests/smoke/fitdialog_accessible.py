#!/usr/bin/python3
# Lists, over AT-SPI, what a screen reader finds in glcdterm's fit dialog, and
# fails unless every control is there with its role and name. Qt names a combo
# box on Linux by its current item and lets its label name the setting, through
# the label relation, as a screen reader reads it.
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

EXPECTED = {
    ("push button", "Use"),
    ("push button", "Save as BMP…"),
    ("push button", "Cancel"),
    ("combo box", "Placement"),
    ("combo box", "Background"),
    ("combo box", "Dithering"),
    ("slider", "Threshold"),
    ("spin button", "Threshold value"),
    ("check box", "Invert"),
    ("image", "Picture as the device shows it"),
    ("label", "Dark pixels"),
}


def walk(node, depth=0):
    if node is None or depth > 30:
        return
    yield node
    for i in range(node.get_child_count()):
        yield from walk(node.get_child_at_index(i), depth + 1)


def dialog():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None or app.get_name() != "glcdterm":
            continue
        for node in walk(app):
            if node.get_role_name() == "dialog" and node.get_name() == "Fit a picture":
                return node
    return None


deadline = time.monotonic() + 15
found = dialog()
while found is None and time.monotonic() < deadline:
    time.sleep(0.5)
    found = dialog()
if found is None:
    print("FAIL: no dialog named \"Fit a picture\" on the accessibility bus")
    sys.exit(1)

def names(node):
    """The node's own name and those of the labels that label it, without their colon."""
    found = {node.get_name()}
    relations = node.get_relation_set() or []
    for relation in relations:
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            for i in range(relation.get_n_targets()):
                found.add(relation.get_target(i).get_name().rstrip(":"))
    return found


controls = {(node.get_role_name(), name) for node in walk(found) for name in names(node)}
missing = sorted(EXPECTED - controls)
for role, name in missing:
    print(f"FAIL: no {role} named \"{name}\"")
unnamed = sorted(role for role, name in controls
                 if not name and role in {"push button", "combo box", "slider", "spin button",
                                          "check box"})
for role in unnamed:
    print(f"FAIL: a {role} without a name")
sys.exit(1 if missing or unnamed else 0)
