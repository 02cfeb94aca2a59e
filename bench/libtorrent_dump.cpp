// libtorrent_dump PATH...: the peer's way to a magnet link, as a whole process beside
// torrent_dump: lt::torrent_info loads and checks each file, lt::make_magnet_uri writes its
// link (trackers, web seeds and name included). An empty line for a file it refuses.
#include <libtorrent/magnet_uri.hpp>
#include <libtorrent/torrent_info.hpp>

#include <cstdio>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        lt::error_code error;
        const lt::torrent_info info(argv[i], error);
        if (error) {
            std::puts("");
            continue;
        }
        std::puts(lt::make_magnet_uri(info).c_str());
    }
    return 0;
}
