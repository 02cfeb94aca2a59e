#!/usr/bin/env bash
# The Debian package as cpack makes it, checked from outside.
#   check_package.sh build    BUILD_DIR OUT_DIR      cpack -G DEB into an empty OUT_DIR
#   check_package.sh contents OUT_DIR VERSION APPSTREAM_ID WITH_WINDOW(0|1)
#   check_package.sh appstream OUT_DIR                the metadata and desktop entry, validated
#   check_package.sh lintian  OUT_DIR                 fails on any lintian error
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

# The one package in OUT_DIR.
package_in() {
    local found=("$1"/btmagnet_*.deb)
    [ ${#found[@]} -eq 1 ] && [ -f "${found[0]}" ] || fail "expected one btmagnet_*.deb in $1"
    echo "${found[0]}"
}

# The package unpacked into OUT_DIR/root, afresh.
unpack() {
    local deb=$1 root=$2
    rm -rf "$root"
    dpkg-deb -x "$deb" "$root"
}

case $1 in
build)
    rm -rf "$3"
    mkdir -p "$3"
    cpack -G DEB --config "$2/CPackConfig.cmake" -B "$3"
    package_in "$3" >/dev/null
    ;;

contents)
    out=$2 version=$3 id=$4 window=$5
    deb=$(package_in "$out")
    arch=$(dpkg --print-architecture)
    [ "$(basename "$deb")" = "btmagnet_${version}_${arch}.deb" ] || fail "file name $(basename "$deb")"

    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Package)" = btmagnet ] || fail "Package: $(field Package)"
    [ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
    [ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
    [[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
    description=$(field Description)
    [ "$(wc -l <<<"$description")" -gt 2 ] || fail "no long description: $description"
    # dpkg-shlibdeps found what the programs link.
    depends=$(field Depends)
    for library in libc6 libstdc++6; do
        [[ $depends == *"$library "* ]] || fail "Depends lacks $library: $depends"
    done
    if [ "$window" = 1 ]; then
        for library in libqt6widgets6 qt6-qpa-plugins; do
            [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
        done
    fi

    # Every file, exactly: nothing missing, nothing stray.
    expected=(
        ./usr/bin/btmagnet-cli
        ./usr/share/bash-completion/completions/btmagnet-cli
        ./usr/share/doc/btmagnet/changelog.gz
        ./usr/share/doc/btmagnet/copyright
        ./usr/share/man/man1/btmagnet-cli.1.gz
        ./usr/share/zsh/vendor-completions/_btmagnet-cli
    )
    if [ "$window" = 1 ]; then
        expected+=(
            ./usr/bin/btmagnet
            ./usr/share/applications/btmagnet.desktop
            ./usr/share/icons/hicolor/32x32/apps/btmagnet.png
            ./usr/share/icons/hicolor/scalable/apps/btmagnet.svg
            ./usr/share/man/man1/btmagnet.1.gz
            "./usr/share/metainfo/$id.metainfo.xml"
        )
    fi
    listing=$(dpkg-deb -c "$deb")
    actual=$(awk '$1 !~ /^d/ { print $6 }' <<<"$listing" | sort)
    wanted=$(printf '%s\n' "${expected[@]}" | sort)
    [ "$actual" = "$wanted" ] || fail "files differ:$(diff <(echo "$wanted") <(echo "$actual") | sed 's/^/  /')"
    # Owned by root; programs 0755, other files 0644, folders 0755.
    bad=$(awk '$2 != "root/root" ||
               ($1 ~ /^d/ && $1 != "drwxr-xr-x") ||
               ($1 ~ /^-/ && $6 ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x") ||
               ($1 ~ /^-/ && $6 !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--")' <<<"$listing")
    [ -z "$bad" ] || fail "owner or mode:"$'\n'"$bad"

    root=$out/root
    unpack "$deb" "$root"
    for page in "$root"/usr/share/man/man1/*.1.gz; do
        gzip -t "$page" || fail "not gzip: $page"
        zcat "$page" | head -n 1 | grep -q '^\.TH ' || fail "not a man page: $page"
    done
    head -n 1 "$root/usr/share/zsh/vendor-completions/_btmagnet-cli" | grep -qx '#compdef btmagnet-cli' ||
        fail "the zsh completion does not start with #compdef"
    file -b "$root/usr/bin/btmagnet-cli" | grep -q 'stripped' || fail "btmagnet-cli: $(file -b "$root/usr/bin/btmagnet-cli")"
    file -b "$root/usr/bin/btmagnet-cli" | grep -q 'not stripped' && fail "btmagnet-cli is not stripped"
    # The packaged program runs, and converts.
    [[ $("$root/usr/bin/btmagnet-cli" --version) == "btmagnet-cli $version" ]] || fail "btmagnet-cli --version"
    printf 'd4:infod6:lengthi1e4:name1:x12:piece lengthi16384e6:pieces20:xxxxxxxxxxxxxxxxxxxxee' >"$out/one.torrent"
    link=$("$root/usr/bin/btmagnet-cli" "$out/one.torrent")
    [[ $link =~ ^magnet:\?xt=urn:btih:[0-9a-f]{40}$ ]] || fail "btmagnet-cli gave: $link"
    # The newest entries of the changelog and of the AppStream releases name this version.
    zcat "$root/usr/share/doc/btmagnet/changelog.gz" | head -n 1 | grep -q "^btmagnet ($version) " ||
        fail "the changelog's newest entry is not $version"
    if [ "$window" = 1 ]; then
        newest=$(grep -o -m 1 '<release version="[^"]*"' "$root/usr/share/metainfo/$id.metainfo.xml")
        [ "$newest" = "<release version=\"$version\"" ] || fail "the newest AppStream release is $newest"
        grep -qx 'MimeType=application/x-bittorrent;' "$root/usr/share/applications/btmagnet.desktop" ||
            fail "the desktop entry lacks MimeType=application/x-bittorrent;"
    fi
    echo "package $(basename "$deb"): files, fields and programs as expected"
    ;;

appstream)
    out=$2
    deb=$(package_in "$out")
    root=$out/root-appstream
    unpack "$deb" "$root"
    # The metadata alone, then the tree: the launchable desktop entry and the icons with it.
    # Without --no-net: any URL it gave would be fetched, so a placeholder cannot pass.
    appstreamcli validate --pedantic "$root"/usr/share/metainfo/*.metainfo.xml
    appstreamcli validate-tree --pedantic "$root"
    # The licence the package's copyright file grants is the one the metadata names.
    grep -q '<project_license>MIT</project_license>' "$root"/usr/share/metainfo/*.metainfo.xml ||
        fail "the AppStream metadata names no MIT licence"
    grep -qx 'License: Expat' "$root/usr/share/doc/btmagnet/copyright" ||
        fail "the copyright file grants no Expat (MIT) licence"
    ;;

lintian)
    deb=$(package_in "$2")
    lintian --fail-on error --display-info --tag-display-limit 0 "$deb"
    ;;

*)
    fail "unknown step $1"
    ;;
esac
