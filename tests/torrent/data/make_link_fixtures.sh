#!/usr/bin/env bash
# Makes the magnet-link fixtures of this folder and writes FULL_LINKS.txt, the links expected
# of them and of some older fixtures, each part taken from a tool other than ours:
#   xt          libtorrent's make_magnet_uri (python3-libtorrent 2.0), as it stands;
#   dn          make_magnet_uri's value unescaped and escaped again with python's
#               urllib.parse.quote(bytes, safe="") (RFC 3986: A-Z a-z 0-9 - . _ ~ stay,
#               uppercase hex), as are xl, tr and ws;
#   dn          of the GBK-named fixture: its name bytes .decode("gb18030"), since libtorrent
#               writes "_" for every byte it cannot read as UTF-8;
#   xl          sum of libtorrent's file sizes without its pad files (make_magnet_uri writes
#               no xl);
#   tr          the URLs of announce-list in file order, repeats and empty entries left out,
#               checked to be the same SET as make_magnet_uri's tr (libtorrent shuffles every
#               tier, so its order is no reference);
#   ws          the URLs of url-list in file order, checked to be make_magnet_uri's once both
#               are unescaped (libtorrent escapes the spaces of a web seed's path itself).
# v1, hybrid and v2-only torrents come from libtorrent's create_torrent (flags v1_only,
# none, v2_only) over small files made here; the GBK-named one is written byte by byte below.
# The content is fixed bytes, so the info hashes come out the same on every run.
# The tests only read the results; they never run this script.
#   bash tests/torrent/data/make_link_fixtures.sh
set -euo pipefail
out=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/btmagnet-link-fixtures.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

fill() { (set +o pipefail; yes "$2" | head -c "$3" >"$1"); }   # fill FILE TEXT BYTES

mkdir -p "content/Links & Names 链接/sub" "content/v2 only"
fill "content/Links & Names 链接/a notes.txt" "links fixture" 40000
fill "content/Links & Names 链接/sub/b+c.bin" "second file" 5000
fill "content/v2 only/one.txt" "first v2 file" 20000
fill "content/v2 only/two.txt" "second v2 file" 30000

/usr/bin/python3 - "$work/content" "$out" <<'PY'
import os, sys
import libtorrent as lt

content, out = sys.argv[1], sys.argv[2]

def make(folder, flags, target, trackers, seeds):
    fs = lt.file_storage()
    lt.add_files(fs, os.path.join(content, folder))
    ct = lt.create_torrent(fs, 16384, flags=flags)
    for url, tier in trackers:
        ct.add_tracker(url, tier)
    for url in seeds:
        ct.add_url_seed(url)
    ct.set_creator("libtorrent create_torrent")
    lt.set_piece_hashes(ct, content)
    entry = ct.generate()
    entry.pop(b"creation date", None)  # keeps the files the same from run to run
    with open(os.path.join(out, target), "wb") as f:
        f.write(lt.bencode(entry))

tiers = [("http://t1.example.org/announce", 0), ("udp://t2.example.org:6969/announce", 0),
         ("http://t1.example.org/announce", 1), ("http://t3.example.org/a?x=1&y=2 z", 1)]
make("Links & Names 链接", lt.create_torrent.v1_only, "lt_v1.torrent", tiers,
     ["http://seed.example.org/files/", "http://seed2.example.org/Links & Names/"])
make("Links & Names 链接", 0, "lt_hybrid.torrent", [("http://t1.example.org/announce", 0)],
     ["http://seed.example.org/files/"])
make("v2 only", lt.create_torrent.v2_only, "lt_v2_only.torrent",
     [("udp://t2.example.org:6969/announce", 0), ("http://t3.example.org/announce", 1)], [])
PY

# An old Chinese torrent: the name "中文名称.txt" in GBK, no name.utf-8, one tracker.
printf 'd8:announce30:http://t1.example.org/announce4:infod6:lengthi5e4:name12:\xd6\xd0\xce\xc4\xc3\xfb\xb3\xc6.txt12:piece lengthi16384e6:pieces20:AAAAAAAAAAAAAAAAAAAAee' \
  >"$out/gbk_name.torrent"

cd "$out"
/usr/bin/python3 - lt_v1.torrent lt_hybrid.torrent lt_v2_only.torrent gbk_name.torrent \
  tracker_tiers.torrent web_seeds.torrent multi_transmission.torrent chinese_names.torrent \
  >FULL_LINKS.txt <<'PY'
import sys
from urllib.parse import quote, unquote_to_bytes
import libtorrent as lt

print("# Links of the fixtures: <file> <link> <full link>, then libtorrent's make_magnet_uri.")
print("# bash make_link_fixtures.sh writes this file; it says where each part comes from.")
for path in sys.argv[1:]:
    raw = open(path, "rb").read()
    root = lt.bdecode(raw)
    info = root[b"info"]
    ti = lt.torrent_info(path)
    uri = lt.make_magnet_uri(ti)
    params = [p.split("=", 1) for p in uri[len("magnet:?"):].split("&")]
    values = lambda key: [unquote_to_bytes(v) for k, v in params if k == key]

    xt = [v.decode() for v in values("xt")]
    dn = values("dn")
    name = info.get(b"name.utf-8", info[b"name"])
    try:
        name.decode("utf-8")
        assert dn == [name], (path, dn, name)
    except UnicodeDecodeError:
        dn = [name.decode("gb18030").encode("utf-8")]
    files = ti.files()
    xl = sum(files.file_size(i) for i in range(files.num_files())
             if not files.file_flags(i) & lt.file_storage.flag_pad_file)
    tr = []
    for tier in root.get(b"announce-list", []):
        for url in tier:
            if url and url not in tr:
                tr.append(url)
    if not tr and root.get(b"announce"):
        tr = [root[b"announce"]]
    assert sorted(tr) == sorted(values("tr")), (path, tr, values("tr"))
    ws = root.get(b"url-list", [])
    ws = [ws] if isinstance(ws, bytes) else ws
    assert [unquote_to_bytes(w) for w in ws] == [unquote_to_bytes(w) for w in values("ws")], (path, ws)

    parts = [("xt", x.encode()) for x in xt] + [("dn", d) for d in dn] + [("xl", str(xl).encode())]
    parts += [("tr", t) for t in tr] + [("ws", w) for w in ws]
    # xt is a URN of letters, digits and ":" and goes as it is, as in the short link.
    full = "magnet:?" + "&".join(k + "=" + (v.decode() if k == "xt" else quote(v, safe=""))
                                 for k, v in parts)
    short = "magnet:?xt=" + next((x for x in xt if x.startswith("urn:btih:")), xt[0])
    print(f"# libtorrent: {uri}")
    print(f"{path} {short} {full}")
PY
