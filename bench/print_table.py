"""Prints the benchmark results as one table, each figure with its ratio to
the peer measured beside it and the target it is held to."""
import sys


def target(where, measure, peer, ours, theirs):
    if measure == 'wall time' and peer == 'df':
        return 'no slower than df', ours <= theirs * 1.0
    if measure == 'wall time' and peer == 'floor':
        if where.startswith('5000 '):
            return '1.5 x floor', ours <= theirs * 1.5
        return '', None
    if measure == 'wall time' and peer == 'duf':
        return 'faster than duf', ours < theirs
    if measure == 'peak memory' and peer == 'df':
        return 'at most df', ours <= theirs
    if measure == 'start to filled list':
        return '1.2 x minimal', ours <= 1.2 * theirs
    if measure == 'start to ok':
        return '1.1 x minimal', ours <= 1.1 * theirs
    if measure == 'peak working set' and '24 drives' in where:
        return '1.2 x minimal', ours <= 1.2 * theirs
    if measure == 'report wall time':
        return '1.5 x minimal', ours <= 1.5 * theirs
    if measure == 'program size' and where == 'win64':
        return '3.1 x minimal', ours <= 3.1 * theirs
    return '', None


def main():
    rows = [line.rstrip('\n').split('\t') for line in open(sys.argv[1]) if line.strip()]
    print('| where | measure | volarik | peer | peer figure | ratio | target | met |')
    print('|---|---|---:|---|---:|---:|---|---|')
    for where, measure, ours, peer, theirs, unit in rows:
        ours_value = float(ours)
        # No peer, or one that passed its time limit (df on a hung mount):
        # no figure of its own to hold ours to.
        if theirs == '-':
            if 'dead shares' in where:
                goal, met = '2.5 s', ours_value <= 2500
            elif 'hung' in where:
                goal, met = 'about 2 s', ours_value <= 2500
            else:
                goal, met = '', None
            verdict = '' if met is None else ('yes' if met else 'no')
            shown_peer = '' if peer == '-' else peer
            print(f'| {where} | {measure} | {ours_value:,.0f} {unit} | {shown_peer} | | | {goal} | {verdict} |')
            continue
        theirs_value = float(theirs)
        ratio = ours_value / theirs_value if theirs_value else float('inf')
        goal, met = target(where, measure, peer, ours_value, theirs_value)
        verdict = '' if met is None else ('yes' if met else 'no')
        print(f'| {where} | {measure} | {ours_value:,.1f} {unit} | {peer} | {theirs_value:,.1f} {unit} '
              f'| {ratio:.2f} | {goal} | {verdict} |')


if __name__ == '__main__':
    main()
