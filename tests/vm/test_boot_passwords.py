"""Passwords at power-on on the stock firmware: with both set, the user's password boots but DEL does not open
setup; the administrator's opens setup on DEL without a second prompt; three wrong ones are refused. The
record is preset as an older firmware left it, with runtime access: the setup writes it again without, so that
the operating system (the boot application, once it has ended boot services) cannot read it. Each field holds
a salted PBKDF2-HMAC-SHA256 of the upper-cased password, sealed here the way the setup seals it. A record of
bytes that the setup never wrote locks nobody out: nothing is asked, and DEL opens setup."""
import hashlib
import os
import unittest

from PIL import Image

from harness import FIRMWARE, Machine
from test_boot_logo import LOGO_BLUE, near
from test_frontend_more import SECURITY_FORM, to_tab
from test_main_road import FORM_SHOWN, POPUP_UP, SESSION_UP, START_FORM, press_until

PASSWORDS = ("OrlZulSetup", "c811fa38-42c8-4579-a9bb-60e94eddfb34")
OLDER_ATTRIBUTES = 7  # non-volatile, boot service, runtime
FIRMWARE_ONLY = 3  # non-volatile, boot service
FIELD = 40  # bytes: user's first, then the administrator's
FULL_SCREEN_LOGO = 2
TEXT_SCREEN = 0
# A sealed field: marker, round count (log2), salt, hash.
MARKER, ROUNDS_LOG2, SALT, HASH = b"\x50\x01", 13, 16, 21


BOX_BLUE = (0, 0, 0x98)  # the prompt box's background (attribute 0x1F)


def count(shot, colour, tolerance=8):
    pixels = shot.load()
    return sum(near(pixels[x, y], colour, tolerance) for x in range(0, shot.size[0], 2)
               for y in range(0, shot.size[1], 2))


def seal(text):
    salt = os.urandom(SALT)
    folded = text.upper().encode("utf-16-le")
    return MARKER + bytes([ROUNDS_LOG2]) + salt + hashlib.pbkdf2_hmac("sha256", folded, salt, 1 << ROUNDS_LOG2,
                                                                       HASH)


def record(user, admin, quiet=FULL_SCREEN_LOGO):
    return seal(user) + seal(admin) + bytes([quiet])


@unittest.skipUnless((FIRMWARE / "bootapp.efi").exists(), "the board's boot application is not built")
class PowerOnPasswords(unittest.TestCase):
    preset = {PASSWORDS: (OLDER_ATTRIBUTES, record("user", "admin"))}

    def login(self, m, password):
        m.wait_log("Password: asked")
        m.type(password, gap=0.2)
        m.keys("ret")

    def test_the_users_password_boots_and_del_is_ignored(self):
        with Machine(preset=self.preset, keep_on_shutdown=True) as m:
            m.wait_log("Password: record written again for the firmware only: Success")
            self.login(m, "user")
            m.wait_log("Password: accepted")
            press_until(m, "delete", "bootapp: started as ")
            self.assertNotIn(SESSION_UP, m.log())
            m.wait_log("bootapp: after boot services the password record is out of reach")
            m.wait_exit()
            attributes, stored = m.variables()[PASSWORDS]
            self.assertEqual(attributes, FIRMWARE_ONLY)
            self.assertEqual(stored, self.preset[PASSWORDS][1])
            # After the reset the record, written again, still holds both: the administrator's opens setup.
            m.reset()
            since = len(m.log())
            self.login(m, "ADMIN")
            m.wait_log("Password: accepted")
            press_until(m, "delete", SESSION_UP, since=since)
            m.wait_log(FORM_SHOWN.format(START_FORM))
            self.assertEqual(m.log().count("Password: record written again"), 1)

    def test_the_administrators_password_opens_setup_without_a_second_prompt(self):
        with Machine(preset=self.preset) as m:
            self.login(m, "Admin")
            m.wait_log("Password: accepted")
            press_until(m, "delete", SESSION_UP)
            m.wait_log(FORM_SHOWN.format(START_FORM))
            self.assertEqual(m.log().count("Password: asked"), 1)

    def test_the_power_on_screen_comes_back_after_the_password(self):
        # The prompt is asked before the power-on screen is drawn, so the screen follows it: the logo in quiet
        # boot, the text screen with the board's small logo at its top left otherwise.
        for quiet, where in ((FULL_SCREEN_LOGO, "the logo"), (TEXT_SCREEN, "the text screen's small logo")):
            with self.subTest(quiet=quiet), Machine(preset={PASSWORDS: (OLDER_ATTRIBUTES, record("user", "admin",
                                                                                                   quiet))}) as m:
                m.wait_log("Password: asked")
                box = Image.open(m.screenshot()).convert("RGB")
                m.type("user", gap=0.2)
                m.keys("ret")
                m.wait_log("Password: accepted")
                m.wait_log("loader: calling the post-to-boot flow")
                after = Image.open(m.screenshot()).convert("RGB")
            self.assertGreater(count(box, BOX_BLUE), 1000, "the prompt's box is on the screen")
            self.assertGreater(count(after, LOGO_BLUE, 40), 50, f"{where} is on the screen")
            self.assertEqual(count(after, BOX_BLUE), 0, "nothing of the prompt is left")

    def test_three_wrong_passwords_are_refused(self):
        with Machine(preset=self.preset) as m:
            m.wait_log("Password: asked")
            # Each refusal but the last waits for Enter.
            for left in (2, 1, 0):
                m.type("wrong", gap=0.2)
                m.keys("ret")
                m.wait_log(f"Password: refused, {left} tries left")
                if left:
                    m.keys("ret")
            m.screenshot()
            self.assertNotIn("Password: accepted", m.log())
            self.assertNotIn("bootapp: started", m.log())

    def test_a_record_of_foreign_bytes_locks_nobody_out(self):
        noise = bytes((i * 151 + 7) % 256 for i in range(2 * FIELD)) + bytes([FULL_SCREEN_LOGO])
        with Machine(preset={PASSWORDS: (OLDER_ATTRIBUTES, noise)}) as m:
            m.wait_log("Password: field 0 of the record failed its check and is cleared")
            m.wait_log("Password: field 1 of the record failed its check and is cleared")
            press_until(m, "delete", SESSION_UP)
            m.wait_log(FORM_SHOWN.format(START_FORM))
            # On the Security page the administrator's password is none: its dialog asks only for a new one.
            to_tab(m, SECURITY_FORM)
            m.keys("ret")
            m.wait_log(POPUP_UP)
            m.screenshot()
            self.assertNotIn("Password: asked", m.log())
            m.shutdown()
            attributes, stored = m.variables()[PASSWORDS]
        self.assertEqual(attributes, FIRMWARE_ONLY)
        self.assertEqual(stored, bytes(2 * FIELD) + bytes([FULL_SCREEN_LOGO]))


if __name__ == "__main__":
    unittest.main()
