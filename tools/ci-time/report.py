#!/usr/bin/env python3
"""Splits a stamped .ci/run log into phases and prints the ten slowest test entries and compile units.
usage: report.py <stamped log> <clone dir>"""
import re, sys, os

log, clone = sys.argv[1], sys.argv[2]
lines = []
for raw in open(log, errors='replace'):
    m = re.match(r'\s*([0-9.]+) (.*)', raw.rstrip('\n'))
    if m:
        lines.append((float(m.group(1)), m.group(2)))

marks = {}
def first(pattern, after=0.0, key=None):
    for t, l in lines:
        if t >= after and re.search(pattern, l):
            return t
    return None

end = lines[-1][0]
a_conf = first(r'^Preset CMake variables')
a_conf_end = first(r'^\[\d+/\d+\] ', a_conf or 0)
a_test = first(r'^Test project .*/build/asan')
a_test_end = first(r'^Total Test time', a_test or 0)
t_conf_end = first(r'^\[\d+/\d+\] ', a_test_end or 0)
t_test = first(r'^Test project .*/build/tsan')
t_test_end = first(r'^Total Test time', t_test or 0)
exit_line = [l for t, l in lines if l.startswith('EXIT ')]

def span(a, b):
    return f'{b - a:7.1f} s' if a is not None and b is not None else '      ?'
print(f'exit: {exit_line[-1] if exit_line else "?"}; total {end:.1f} s ({end/60:.1f} min)')
print('| phase | seconds |\n|---|---|')
for name, a, b in [('install-deps, format, layering', 0.0, a_conf), ('configure (ASan; TSan too where configured beside it)', a_conf, a_conf_end),
                   ('ASan build', a_conf_end, a_test), ('ASan+UBSan tests', a_test, a_test_end),
                   ('TSan configure (if not done before)', a_test_end, t_conf_end), ('TSan build', t_conf_end, t_test),
                   ('TSan tests', t_test, t_test_end), ('total', 0.0, end)]:
    print(f'| {name} | {span(a, b)} |')

# ctest result lines: "  3/120 Test  #17: name ....   Passed   12.34 sec"
tests = {}
for t, l in lines:
    # A parameterised entry's name goes on with "  # GetParam() = ..." before the dots.
    m = re.search(r'\d+/\d+ Test +#\d+: (\S+)(?:  # .*?)? \.+\**\s*(\S.*?)\s+([0-9.]+) sec', l)
    if m:
        phase = 'tsan' if t_test and t >= t_test else 'asan'
        tests[(phase, m.group(1))] = (float(m.group(3)), m.group(2), t)
for phase in ('asan', 'tsan'):
    entries = sorted(((v[0], k[1], v[1]) for k, v in tests.items() if k[0] == phase), reverse=True)
    total = sum(e[0] for e in entries)
    print(f'\n{phase}: {len(entries)} entries, {total:.0f} s summed; ten slowest:\n| entry | seconds | result |\n|---|---|---|')
    for s, n, r in entries[:10]:
        print(f'| {n} | {s:.1f} | {r} |')

def ninja(path):
    last = {}
    if not os.path.exists(path):
        return last
    for l in open(path):
        if l.startswith('#'):
            continue
        f = l.rstrip('\n').split('\t')
        if len(f) >= 4:
            last[f[3]] = (int(f[0]), int(f[1]))
    # A step with several outputs has a line for each: keep one (the shortest name).
    steps = {}
    for out, times in sorted(last.items(), key=lambda item: len(item[0])):
        steps.setdefault(times, out)
    return {out: times for times, out in steps.items()}
for build in ('asan', 'tsan'):
    steps = ninja(os.path.join(clone, 'build', build, '.ninja_log'))
    if not steps:
        continue
    units = sorted(((e - s) / 1000.0, o) for o, (s, e) in steps.items() if o.endswith('.o'))[::-1]
    links = sorted(((e - s) / 1000.0, o) for o, (s, e) in steps.items() if not o.endswith('.o'))[::-1]
    span_s = max(e for s, e in steps.values()) / 1000.0
    busy = sum(e - s for s, e in steps.values()) / 1000.0
    print(f'\n{build} build: {len(steps)} steps, {span_s:.0f} s from first to last, {busy:.0f} s of step time '
          f'(mean {busy / span_s:.2f} steps running); compiles {sum(u[0] for u in units):.0f} s, other steps (links, archives, generators) {sum(l[0] for l in links):.0f} s')
    print('| unit | seconds |\n|---|---|')
    for s, o in units[:10]:
        print(f'| {o} | {s:.1f} |')
    print('| other step | seconds |\n|---|---|')
    for s, o in links[:10]:
        print(f'| {o} | {s:.1f} |')
