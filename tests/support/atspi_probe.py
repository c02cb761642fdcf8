#!/usr/bin/python3
"""What a screen reader learns over the accessibility bus about one object of a
running program, printed as one JSON object: its name, description, role and
states, the names of the labels that label it, and for text its length, a
range, the caret and the line at an offset.

The object is found by a path of accessible names from the program down, each
the shallowest object of that name below the one before. A Qt program registers
on the bus once it shows its first window, so the search is retried until --wait
is up.
On failure the JSON object holds only "error", and the exit status is 1.

With --listen EVENT it hears the events of every program whose AT-SPI type
begins with EVENT instead ("object:text-changed", "object:state-changed:focused"):
it says "listening" once registered, and when its input ends prints
{"events": [...]}, each with the event's type, its two details as "start" and
"length", the length of the text sent, and its object's name and role.
"""
import argparse
import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


class NotFound(Exception):
    pass


def application(pid):
    desktop = Atspi.get_desktop(0)
    # What an earlier try saw may be gone or changed by now.
    desktop.clear_cache()
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        if app is not None and app.get_process_id() == pid:
            return app
    raise NotFound(f"no program with process id {pid} on the accessibility bus")


def children(obj):
    for index in range(obj.get_child_count()):
        child = obj.get_child_at_index(index)
        if child is not None:
            yield child


def below(root, name, role):
    queue = [root]
    while queue:
        obj = queue.pop(0)
        for child in children(obj):
            if child.get_name() == name and (role is None or child.get_role_name() == role):
                return child
            queue.append(child)
    raise NotFound(f"no object named {name!r}" + (f" with role {role!r}" if role else ""))


def find(args):
    obj = application(args.pid)
    for step, name in enumerate(args.path):
        last = step == len(args.path) - 1
        obj = below(obj, name, args.role if last else None)
    return obj


def text_of(obj, args):
    text = {
        "characterCount": obj.get_character_count(),
        "caretOffset": obj.get_caret_offset(),
    }
    if args.range is not None:
        text["range"] = obj.get_text(*args.range)
    if args.line_at is not None:
        # By line start, which Qt 6.4 answers: it has no answer for the newer call by granularity.
        line = obj.get_text_at_offset(args.line_at, Atspi.TextBoundaryType.LINE_START)
        text["line"] = {"text": line.content, "start": line.start_offset, "end": line.end_offset}
    return text


def labels_of(obj):
    """The names of the objects that label this one, as a screen reader reads them with it."""
    names = []
    for relation in obj.get_relation_set() or []:
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            names += [relation.get_target(i).get_name() for i in range(relation.get_n_targets())]
    return names


def describe(obj, args, with_children):
    states = obj.get_state_set().get_states()
    result = {
        "name": obj.get_name(),
        "description": obj.get_description(),
        "role": obj.get_role_name(),
        "states": sorted(Atspi.StateType(state).value_nick for state in states),
        "childCount": obj.get_child_count(),
        "labelledBy": labels_of(obj),
    }
    if "Text" in obj.get_interfaces():
        result["text"] = text_of(obj, args)
    if "Component" in obj.get_interfaces():
        # Where it is on the screen, as a screen reader's pointer would find it.
        box = obj.get_extents(Atspi.CoordType.SCREEN)
        result["extents"] = {"x": box.x, "y": box.y, "width": box.width, "height": box.height}
    if with_children:
        result["children"] = [describe(child, args, True) for child in children(obj)]
    return result


def listen(event_type):
    events = []

    def heard(event):
        source = event.source
        events.append({
            "type": event.type,
            "start": event.detail1,
            "length": event.detail2,
            "textLength": len(event.any_data) if isinstance(event.any_data, str) else 0,
            "name": source.get_name() if source is not None else "",
            "role": source.get_role_name() if source is not None else "",
        })

    listener = Atspi.EventListener.new(heard)
    listener.register(event_type)

    def input_ended(source, condition):
        if not sys.stdin.buffer.read1(4096):
            Atspi.event_quit()
            return False
        return True

    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, input_ended)
    print("listening", flush=True)
    Atspi.event_main()
    print(json.dumps({"events": events}))
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--listen", metavar="EVENT", help="hear events of this type until input ends")
    parser.add_argument("--pid", type=int)
    parser.add_argument("--role", help="the role of the last object of the path, as AT-SPI names it")
    parser.add_argument("--range", type=int, nargs=2, metavar=("START", "END"))
    parser.add_argument("--line-at", type=int, metavar="OFFSET")
    parser.add_argument("--tree", action="store_true", help="with every object below, nested")
    parser.add_argument("--wait", type=float, default=10.0, metavar="SECONDS")
    parser.add_argument("path", nargs="*", help="accessible names from the program down")
    args = parser.parse_args()
    if args.listen:
        return listen(args.listen)

    deadline = time.monotonic() + args.wait
    while True:
        try:
            print(json.dumps(describe(find(args), args, args.tree)))
            return 0
        except (NotFound, GLib.Error) as failure:
            if time.monotonic() >= deadline:
                print(json.dumps({"error": str(failure)}))
                return 1
            time.sleep(0.1)


if __name__ == "__main__":
    sys.exit(main())
