#!/usr/bin/env python3
"""A tree of hard links to a few real torrents, for measuring batches of many files.

    bench/make_link_tree.py OUT [--files 300000] [--per-folder 1000] [--sources DIR]

OUT gets copies of a few torrents of the public corpus (the sources: five of DIR, default
../shared/corpus/public, spread evenly over its names in order) and FILES hard links to them, round robin, in
folders of PER-FOLDER: OUT/d0000/t0000000.torrent ... Hard links cost no space, so the tree
reads like FILES real files from the page cache."""
import argparse
import os
import shutil
import sys


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--files", type=int, default=300000)
    parser.add_argument("--per-folder", type=int, default=1000)
    parser.add_argument("--sources", default=os.path.join(here, "..", "..", "..", "shared", "corpus", "public"))
    args = parser.parse_args()
    if not os.path.isdir(args.sources):
        sys.exit("no folder of sources: " + args.sources)
    names = sorted(n for n in os.listdir(args.sources) if n.endswith(".torrent"))
    names = names[:: max(1, len(names) // 5)][:5]
    os.makedirs(os.path.join(args.out, "sources"), exist_ok=True)
    sources = []
    for name in names:
        copy = os.path.join(args.out, "sources", name + ".src")  # not *.torrent: outside the batch
        shutil.copyfile(os.path.join(args.sources, name), copy)
        sources.append(copy)
    for i in range(args.files):
        folder = os.path.join(args.out, "d%04d" % (i // args.per_folder))
        if i % args.per_folder == 0:
            os.makedirs(folder, exist_ok=True)
        os.link(sources[i % len(sources)], os.path.join(folder, "t%07d.torrent" % i))
    print("%d links to %d torrents in %s" % (args.files, len(sources), args.out))


if __name__ == "__main__":
    main()
