#!/usr/bin/python3
"""Listens on the AT-SPI bus, as a screen reader does, to a program that takes a demo exam
(tests/accessprobe.cpp), and checks what arrives:

- every announcement the program made arrives once, as object:state-changed:showing of
  an object in the notification role, under the announced text;
- the clock ("Time left") raises no event at all over the whole countdown, nor does any
  label while the countdown runs;
- a message box arrives as a window of the alert role that holds its text.

With --practice, the probe practises instead (tests/practiceprobe.cpp), a step at a time:
it waits after each step until the listener has read what arrived and the window as it
stands. The check is that of the practice window:

- every announcement arrives once as a notification: the time left, the feedback of each
  Check ("Wrong. The answer is ..." and "Right.");
- the question page names its position ("Question 1 of 3"), its answers as check boxes
  named "Answer 1: " and their texts, and its "Flag";
- Tab goes round the question page in reading order: the answers, "I was unsure", "Flag",
  the buttons, the question, and back to the first answer;
- the clock raises no event while it runs;
- F6 puts the focus in the "Navigator", on the question on screen, and an arrow key moves
  it to the next question's cell, each cell named by its question.

Run inside a session bus and an X display, the way tests/atspi-check.sh does:
    xvfb-run -a dbus-run-session -- tools/atspi-check.py [--practice] PROBE
Exit status: 0 passed, 1 failed, 77 the AT-SPI stack could not be started here.
"""

import os
import subprocess
import sys
import tempfile
import time

try:
    import gi
    gi.require_version('Atspi', '2.0')
    from gi.repository import Atspi, GLib
except (ImportError, ValueError) as error:
    print('skip: no AT-SPI bindings for Python (%s)' % error)
    sys.exit(77)

BUS_LAUNCHER = '/usr/libexec/at-spi-bus-launcher'
CLOCK = 'Time left'


def describe(accessible):
    """Name and role of an event's source; both empty if it has gone."""
    try:
        return accessible.get_name(), accessible.get_role_name()
    except GLib.Error:
        return '', ''


def texts_below(accessible, depth=4):
    found = []
    try:
        found.append(accessible.get_name())
        if depth > 0:
            for i in range(accessible.get_child_count()):
                found.extend(texts_below(accessible.get_child_at_index(i), depth - 1))
    except GLib.Error:
        pass
    return found


def main():
    args = sys.argv[1:]
    practice = args[:1] == ['--practice']
    if practice:
        args = args[1:]
    if len(args) != 1:
        print(__doc__)
        return 2
    probe = args[0]
    if not os.access(BUS_LAUNCHER, os.X_OK):
        print('skip: %s is missing' % BUS_LAUNCHER)
        return 77

    launcher = subprocess.Popen([BUS_LAUNCHER, '--launch-immediately'],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        return listen_practice(probe) if practice else listen(probe)
    finally:
        launcher.terminate()
        launcher.wait()


def listen(probe):
    events = []

    def on_event(event):
        name, role = describe(event.source)
        # A message box is read while it is there.
        texts = texts_below(event.source) if role == 'alert' else []
        events.append((event.type, event.detail1, name, role, texts))

    listener = Atspi.EventListener.new(on_event)
    for kind in ('object:state-changed:showing', 'object:property-change', 'object:text-changed',
                 'object:state-changed:checked', 'window:activate'):
        if not listener.register(kind):
            print('skip: the AT-SPI registry does not answer')
            return 77

    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1', QT_QPA_PLATFORM='xcb')
    output = tempfile.TemporaryFile(mode='w+')
    program = subprocess.Popen([probe], stdout=output, stderr=subprocess.DEVNULL, env=env, text=True)
    deadline = time.monotonic() + 60
    context = GLib.MainContext.default()
    while time.monotonic() < deadline and program.poll() is None:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)
    if program.poll() is None:
        program.kill()
        program.wait()
    # What was on its way when the program ended.
    settle = time.monotonic() + 1.5
    while time.monotonic() < settle:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)
    listener.deregister('object:state-changed:showing')
    output.seek(0)
    lines = output.read().splitlines()

    failures = []
    if program.returncode != 0 or 'done' not in lines:
        failures.append('the probe did not finish: exit %s, output %r' % (program.returncode, lines))
    said = [line[len('announced: '):] for line in lines if line.startswith('announced: ')]

    heard = [name for kind, detail, name, role, _ in events
             if kind == 'object:state-changed:showing' and detail == 1 and role == 'notification']
    # The clock by its name; and any label that changed while the countdown ran, from the
    # first notification to time up, in case the clock had lost its name.
    showing = [i for i, (kind, detail, name, role, _) in enumerate(events)
               if kind == 'object:state-changed:showing' and detail == 1 and role == 'notification']
    during = events[showing[0]:showing[-1]] if showing else []
    clock = [(kind, name) for kind, detail, name, role, _ in events if name == CLOCK]
    clock += [(kind, name) for kind, detail, name, role, _ in during
              if role == 'label' and kind.startswith(('object:property-change', 'object:text-changed'))]
    alerts = [texts for kind, detail, name, role, texts in events
              if kind in ('window:activate', 'object:state-changed:showing') and detail == 1 and role == 'alert']

    print('announced by the program: %s' % said)
    print('heard as notifications:   %s' % heard)
    print('events from the clock:    %d' % len(clock))
    print('message box events:       %d' % len(alerts))

    if len(said) < 4:
        failures.append('expected the time asked for, 5 and 1 minutes left and time up; got %r' % said)
    if heard != said:
        failures.append('notifications heard %r differ from those announced %r' % (heard, said))
    if clock:
        failures.append('the clock raised %d events: %r' % (len(clock), clock[:5]))
    if not any('Your answer was not saved.' in texts for texts in alerts):
        failures.append('no message box arrived as an alert window with its text')

    for failure in failures:
        print('FAIL: ' + failure)
    print('AT-SPI check %s' % ('failed' if failures else 'passed'))
    return 1 if failures else 0


def walk(accessible, depth=16):
    """Every object below `accessible` that is showing, with its name, role and states."""
    found = []
    try:
        states = accessible.get_state_set()
        if not states.contains(Atspi.StateType.SHOWING):
            return found
        found.append((accessible.get_name(), accessible.get_role_name(),
                      states.contains(Atspi.StateType.FOCUSED)))
        if depth > 0:
            for i in range(accessible.get_child_count()):
                found.extend(walk(accessible.get_child_at_index(i), depth - 1))
    except GLib.Error:
        pass
    return found


def practice_frame(program_name):
    """The probe's practice window, as the desktop lists it; None while it is not there."""
    desktop = Atspi.get_desktop(0)
    try:
        for i in range(desktop.get_child_count()):
            application = desktop.get_child_at_index(i)
            if application is None or program_name not in (application.get_name() or ''):
                continue
            for j in range(application.get_child_count()):
                frame = application.get_child_at_index(j)
                if frame is not None and frame.get_name() == 'Practice':
                    return frame
    except GLib.Error:
        pass
    return None


# Tab once round the question page after the answers: then these, then the first answer
# (Previous and Check are disabled on a first question with no tick).
PRACTICE_ROUND = ['I was unsure', 'Flag', 'Next', 'Navigator (F6)', 'Finish...', 'Question']


def listen_practice(probe):
    events = []

    def on_event(event):
        name, role = describe(event.source)
        events.append((event.type, event.detail1, name, role))

    listener = Atspi.EventListener.new(on_event)
    for kind in ('object:state-changed:showing', 'object:property-change', 'object:text-changed'):
        if not listener.register(kind):
            print('skip: the AT-SPI registry does not answer')
            return 77

    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1', QT_QPA_PLATFORM='xcb')
    output = tempfile.TemporaryFile(mode='w+')
    program = subprocess.Popen([probe], stdin=subprocess.PIPE, stdout=output, stderr=subprocess.DEVNULL,
                               env=env, text=True)
    context = GLib.MainContext.default()

    def settle(quiet=0.5, longest=10):
        """Reads what arrives until nothing has for `quiet` seconds."""
        end = time.monotonic() + longest
        last = time.monotonic()
        while time.monotonic() < end and time.monotonic() - last < quiet:
            while context.pending():
                context.iteration(False)
                last = time.monotonic()
            time.sleep(0.02)

    # The window after each step: what it shows, and where the focus is.
    seen = []
    mark = {}
    read = 0
    deadline = time.monotonic() + 120
    program_name = os.path.basename(probe)
    frame = None
    program.stdin.write('\n')
    program.stdin.flush()
    while time.monotonic() < deadline and program.poll() is None:
        settle(quiet=0.05, longest=0.2)
        output.seek(read)
        chunk = output.read()
        lines = chunk.splitlines()
        if not chunk.endswith('\n') and lines:
            lines = lines[:-1]
        for line in lines:
            read += len(line) + 1
            if not line.startswith('step '):
                continue
            step = line[len('step '):]
            if step == 'ready':
                # The probe's bridge in the registry, and its window there.
                wait = time.monotonic() + 15
                while frame is None and time.monotonic() < wait:
                    settle(quiet=0.1, longest=0.5)
                    frame = practice_frame(program_name)
            settle()
            mark.setdefault(step, len(events))
            objects = walk(frame) if frame is not None else []
            # The deepest object with the focus; a text box's viewport (a filler) has it too.
            focused = [(name, role) for name, role, focus in objects if focus and role != 'filler']
            seen.append((step, objects, focused[-1] if focused else ('', '')))
            program.stdin.write('\n')
            program.stdin.flush()
    if program.poll() is None:
        program.kill()
    program.wait()
    settle()
    output.seek(0)
    lines = output.read().splitlines()
    return check_practice(program.returncode, lines, events, seen, mark, frame is not None)


def check_practice(returncode, lines, events, seen, mark, found):
    failures = []
    if returncode != 0 or 'done' not in lines:
        failures.append('the probe did not finish: exit %s, output %r' % (returncode, lines[-5:]))
    if not found:
        failures.append('no window "Practice" of the probe on the bus')
    said = [line[len('announced: '):] for line in lines if line.startswith('announced: ')]
    heard = [name for kind, detail, name, role in events
             if kind == 'object:state-changed:showing' and detail == 1 and role == 'notification']
    # The clock once the question page is up: it may appear, but says nothing as it runs.
    start = mark.get('started', 0)
    clock = [kind for kind, detail, name, role in events[start:]
             if name == CLOCK and kind.startswith(('object:property-change', 'object:text-changed'))]
    steps = dict((step, (objects, focused)) for step, objects, focused in seen)
    tabs = [focused for step, _, focused in seen if step == 'tab']

    print('announced by the program: %s' % said)
    print('heard as notifications:   %s' % heard)
    print('Tab went to:              %s' % [name for name, _ in tabs])
    print('events from the clock:    %d' % len(clock))

    if heard != said:
        failures.append('notifications heard %r differ from those announced %r' % (heard, said))
    if len(said) != 3 or not said[0].startswith('Time left: ') or not said[1].startswith('Wrong. The answer is ') \
            or said[2] != 'Right.':
        failures.append('expected the time left, then "Wrong. The answer is ..." and "Right."; got %r' % said)
    if clock:
        failures.append('the clock raised %d events as it ran' % len(clock))

    objects, focused = steps.get('started', ([], ('', '')))
    names = [name for name, _, _ in objects]
    if 'Question 1 of 3' not in names:
        failures.append('no "Question 1 of 3" on the question page: %r' % names[:60])
    answers = [name for name, role, _ in objects if name.startswith('Answer ') and role == 'check box']
    expected = ['Answer %d: ' % (n + 1) for n in range(len(answers))]
    if len(answers) < 2 or [a[:len(e)] for a, e in zip(answers, expected)] != expected \
            or any(len(a) == len(e) for a, e in zip(answers, expected)):
        failures.append('the answers are not check boxes named "Answer n: " and their text: %r' % answers)
    if ('Flag', 'check box') not in [(name, role) for name, role, _ in objects]:
        failures.append('no check box "Flag" on the question page')
    if focused != (answers[0] if answers else None, 'check box'):
        failures.append('the question page opened with the focus on %r, not on the first answer' % (focused,))

    # Tab: the other answers in order, then the rest, then the first answer again.
    round_names = [name for name, _ in tabs]
    expected = answers[1:] + PRACTICE_ROUND + answers[:1]
    if round_names != expected:
        failures.append('Tab went %r; expected %r' % (round_names, expected))

    _, focused = steps.get('navigator', ([], ('', '')))
    if not focused[0].startswith('Question 2, ') or focused[1] not in ('table cell', 'cell'):
        failures.append('F6 put the focus on %r, not on the navigator\'s cell of question 2' % (focused,))
    objects, _ = steps.get('navigator', ([], ('', '')))
    if ('Navigator', 'table') not in [(name, role) for name, role, _ in objects]:
        failures.append('no table "Navigator" after F6')
    _, focused = steps.get('arrow', ([], ('', '')))
    if not focused[0].startswith('Question 3, '):
        failures.append('the arrow key put the focus on %r, not on the cell of question 3' % (focused,))

    for failure in failures:
        print('FAIL: ' + failure)
    print('AT-SPI check of the practice window %s' % ('failed' if failures else 'passed'))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
