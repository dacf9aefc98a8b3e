"""The Debian package made by `cpack -G DEB` from the build in MIRVEK_BUILD_DIR."""
import glob
import os
import shutil
import subprocess
import tempfile
import unittest

BUILD_DIR = os.environ["MIRVEK_BUILD_DIR"]
ADDON_TEST = os.environ["MIRVEK_ADDON_TEST"]
APPS = os.environ.get("MIRVEK_APPS_BUILT") == "ON"

ENGINE_HOME = "usr/lib/fcitx5/mirvek"
ADDON_DIR = "usr/lib/x86_64-linux-gnu/fcitx5"
COMPANIONS = ["mirvek_dict", "mirvek_symbols", "mirvek_about"] if APPS else []
EXPECTED_FILES = [
    f"{ENGINE_HOME}/libmirvek_ime.so", f"{ENGINE_HOME}/ciku.db", f"{ENGINE_HOME}/ciku.lm", f"{ADDON_DIR}/libmirvek_fcitx.so",
    "usr/share/fcitx5/addon/mirvek.conf", "usr/share/fcitx5/inputmethod/mirvek.conf", "usr/bin/mirvek",
    "usr/share/man/man1/mirvek.1.gz", "usr/share/doc/mirvek/copyright", "usr/share/doc/mirvek/DATA-NOTICES.md",
    "usr/share/doc/mirvek/README.md", "usr/share/doc/mirvek/fcitx.md", "usr/share/doc/mirvek/changelog.gz",
    "usr/share/locale/zh_CN/LC_MESSAGES/fcitx5-mirvek.mo",
] + [f"{ENGINE_HOME}/{program}" for program in COMPANIONS]
# The emoji offered after words, built with the dictionary.
EXPECTED_FILES.append(f"{ENGINE_HOME}/emoji.tsv")


def run(*args, **kwargs):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kwargs).stdout


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="mirvek-package-")
        run("cpack", "-G", "DEB", "-B", cls.dir, "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"),
            cwd=BUILD_DIR)
        found = glob.glob(os.path.join(cls.dir, "*.deb"))
        assert len(found) == 1, found
        cls.deb = found[0]
        cls.root = os.path.join(cls.dir, "root")
        run("dpkg-deb", "-x", cls.deb, cls.root)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def test_name_and_control_fields(self):
        version = run("dpkg-deb", "-f", self.deb, "Version").strip()
        self.assertEqual(os.path.basename(self.deb), f"mirvek_{version}_amd64.deb")
        self.assertEqual(run("dpkg-deb", "-f", self.deb, "Package").strip(), "mirvek")
        self.assertEqual(run("dpkg-deb", "-f", self.deb, "Architecture").strip(), "amd64")
        depends = {d.split()[0] for d in run("dpkg-deb", "-f", self.deb, "Depends").split(", ")}
        wanted = {"fcitx5", "libc6", "libstdc++6", "libsqlite3-0"} | ({"libqt6widgets6"} if APPS else set())
        self.assertLessEqual(wanted, depends)
        recommends = run("dpkg-deb", "-f", self.deb, "Recommends").strip().split(", ")
        self.assertIn("fonts-noto-cjk | fonts-wqy-microhei", recommends)
        self.assertIn("postrm", run("dpkg-deb", "-I", self.deb))

    def test_lintian_finds_no_error(self):
        if not shutil.which("lintian"):
            self.skipTest("lintian is not installed (scripts/install-deps.sh installs it)")
        r = subprocess.run(["lintian", "--fail-on", "error", self.deb], capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_holds_everything_under_usr_and_nothing_else(self):
        listing = run("dpkg-deb", "-c", self.deb).splitlines()
        # mode, owner, size, date, time, path and, for a link, "-> target"
        paths = [line.split()[5].lstrip("./") for line in listing if not line.startswith("d")]
        for path in EXPECTED_FILES:
            self.assertIn(path, paths)
        for path in paths:
            self.assertTrue(path.startswith("usr/"), path)
            self.assertFalse(path.endswith((".a", ".h", "_test")), path)

    def test_no_file_names_the_build_tree(self):
        build_dir = os.path.realpath(BUILD_DIR).encode()
        for folder, _, files in os.walk(self.root):
            for name in files:
                with open(os.path.join(folder, name), "rb") as f:
                    self.assertNotIn(build_dir, f.read(), os.path.join(folder, name))

    def test_installed_command_uses_the_installed_engine_and_dictionary(self):
        mirvek = os.path.join(self.root, "usr/bin/mirvek")
        engine = os.path.join(self.root, ENGINE_HOME, "libmirvek_ime.so")
        for program in [mirvek] + [os.path.join(self.root, ENGINE_HOME, p) for p in COMPANIONS]:
            libraries = run("ldd", program)
            self.assertNotIn("not found", libraries, program)
            loaded = [line.split()[2] for line in libraries.splitlines() if "libmirvek_ime.so.1 =>" in line]
            # The symbol table has no use for the engine.
            expected = [] if program.endswith("mirvek_symbols") else [os.path.realpath(engine)]
            self.assertEqual([os.path.realpath(path) for path in loaded], expected, program)
        # The command finds the dictionary installed beside the engine by itself.
        self.assertIn(os.path.join(self.root, ENGINE_HOME, "ciku.db"), run(mirvek, "--help"))
        out = run(mirvek, "query", "nihao", env=dict(os.environ, MIRVEK_IME_DATA=self.dir))
        self.assertEqual(out.splitlines()[0].split("\t")[0], "你好")

    def test_removing_keeps_learned_words_and_purging_deletes_them(self):
        control = os.path.join(self.dir, "control")
        run("dpkg-deb", "-e", self.deb, control)
        root = tempfile.mkdtemp(dir=self.dir)
        engine_home = os.path.join(root, ENGINE_HOME)
        os.makedirs(engine_home)
        learned = ["ciku.user.db", "ciku.user.db-wal"]
        for name in learned + [".mirvek_write_probe"]:
            open(os.path.join(engine_home, name), "w").close()
        env = dict(os.environ, DPKG_ROOT=root)
        run("sh", os.path.join(control, "postrm"), "remove", env=env)
        self.assertEqual(sorted(os.listdir(engine_home)), learned)
        run("sh", os.path.join(control, "postrm"), "purge", env=env)
        self.assertFalse(os.path.exists(engine_home))

    def test_installed_addon_types_with_the_installed_engine_and_dictionary(self):
        subprocess.run([ADDON_TEST, "installed", os.path.join(self.root, ADDON_DIR),
                        os.path.join(self.root, ENGINE_HOME), os.path.join(self.root, "usr/share/fcitx5")],
                       check=True)


if __name__ == "__main__":
    unittest.main()
