#!/usr/bin/python3
"""Listens on the AT-SPI bus, as a screen reader does, to a program that practises in the
practice window (tests/practiceprobe.cpp), and checks what arrives and what the window
offers:

- every announcement arrives once as a notification: the time left, the feedback of each
  Check ("Wrong. The answer is ..." and "Right.");
- the question page names its position ("Question 1 of 3"), its answers as check boxes
  named "Answer 1: " and their texts, and its "Flag"; it opens with the focus on the first
  answer;
- Tab goes round the question page in reading order: the answers, "I was unsure", "Flag",
  the buttons, the question, and back to the first answer;
- the clock raises no event while it runs;
- F6 puts the focus in the "Navigator", on the cell of the question on screen, and an
  arrow key moves it to the next question's cell, each cell named by its question.

The probe takes a step only when told to ("next" on its standard input; it answers
"step NAME", or "done" after the last), and the listener tells it only once it has heard
everything the last step raised: it sends "ping", on which the probe raises a name change
on the application ("pinged"), and the bus keeps what one program sends in order, so a
ping heard means the step before it has been heard. The window is read from the bus
between steps, while it stands still.

Run inside a session bus and an X display, the way tests/atspi-check.sh --practice does:
    xvfb-run -a dbus-run-session -- tests/atspi-practice.py PROBE
Exit status: 0 passed, 1 failed, 77 the AT-SPI stack could not be started here.
"""

import os
import subprocess
import sys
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
# Only a safety net: each step waits for its ping, not for a time.
OVERALL_SECONDS = 150
# How long the first ping may go unheard before it is sent again, while the program's
# bridge is still finding the listeners.
REPING_SECONDS = 0.25


def describe(accessible):
    """Name and role of an event's source; both empty if it has gone."""
    try:
        return accessible.get_name(), accessible.get_role_name()
    except GLib.Error:
        return '', ''


def is_ping(event):
    kind, _, _, role = event
    return kind == 'object:property-change:accessible-name' and role == 'application'


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if not os.access(BUS_LAUNCHER, os.X_OK):
        print('skip: %s is missing' % BUS_LAUNCHER)
        return 77
    launcher = subprocess.Popen([BUS_LAUNCHER, '--launch-immediately'],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        return listen_practice(sys.argv[1])
    finally:
        launcher.terminate()
        launcher.wait()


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
    program = subprocess.Popen([probe], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               env=env, text=True, bufsize=1)
    context = GLib.MainContext.default()
    deadline = time.monotonic() + OVERALL_SECONDS
    lines = []

    def tell(command):
        try:
            program.stdin.write(command + '\n')
            program.stdin.flush()
        except (BrokenPipeError, ValueError):
            pass

    def answer():
        """The probe's next line (events read meanwhile); None once it has gone."""
        line = program.stdout.readline()
        if not line:
            return None
        lines.append(line.rstrip('\n'))
        return lines[-1]

    def heard_ping(first=False):
        """Pings until the probe's ping is heard: all it raised before has been heard too."""
        start = len(events)
        sent = time.monotonic()
        tell('ping')
        while time.monotonic() < deadline and program.poll() is None:
            while context.pending():
                context.iteration(False)
            if any(is_ping(e) for e in events[start:]):
                return True
            if first and time.monotonic() - sent > REPING_SECONDS:
                sent = time.monotonic()
                tell('ping')
            time.sleep(0.01)
        return False

    def step_lines():
        """Reads the probe's lines up to its answer to a step."""
        while True:
            line = answer()
            if line is None or line == 'done' or line.startswith('step '):
                return line

    # The window after each step: what it shows, and where the focus is.
    seen = []
    mark = {}
    frame = None
    timed_out = False
    line = answer()
    if line == 'ready':
        timed_out = not heard_ping(first=True)
        frame = practice_frame(os.path.basename(probe))
    while line is not None and not timed_out:
        tell('next')
        line = step_lines()
        if line is None or line == 'done':
            break
        step = line[len('step '):]
        if not heard_ping():
            timed_out = True
            break
        mark.setdefault(step, len([e for e in events if not is_ping(e)]))
        objects = walk(frame) if frame is not None else []
        # The deepest object with the focus; a text box's viewport (a filler) has it too.
        focused = [(name, role) for name, role, focus in objects if focus and role != 'filler']
        seen.append((step, objects, focused[-1] if focused else ('', '')))
    tell('quit')
    try:
        program.wait(timeout=10)
    except subprocess.TimeoutExpired:
        program.kill()
        program.wait()
    while context.pending():
        context.iteration(False)
    listener.deregister('object:state-changed:showing')
    if timed_out:
        lines.append('timed out waiting for a ping')
    events = [e for e in events if not is_ping(e)]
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
