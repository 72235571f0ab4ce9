"""Passwords at power-on on the stock firmware: with both set, the user's password boots but DEL does not open
setup; the administrator's opens setup on DEL without a second prompt; three wrong ones are refused. The
record holds the passwords in the upper-case form that older records use."""
import unittest

from harness import FIRMWARE, Machine
from test_main_road import FORM_SHOWN, SESSION_UP, START_FORM, press_until

PASSWORDS = ("OrlZulSetup", "c811fa38-42c8-4579-a9bb-60e94eddfb34")
STORED = 7
FIELD = 40  # bytes: 20 UCS-2 characters, user's first, then the administrator's
FULL_SCREEN_LOGO = 2


def record(user, admin):
    def field(text):
        return text.upper().encode("utf-16-le").ljust(FIELD, b"\0")
    return field(user) + field(admin) + bytes([FULL_SCREEN_LOGO])


@unittest.skipUnless((FIRMWARE / "bootapp.efi").exists(), "the board's boot application is not built")
class PowerOnPasswords(unittest.TestCase):
    preset = {PASSWORDS: (STORED, record("user", "admin"))}

    def login(self, m, password):
        m.wait_log("Password: asked")
        m.type(password, gap=0.2)
        m.keys("ret")

    def test_the_users_password_boots_and_del_is_ignored(self):
        with Machine(preset=self.preset) as m:
            self.login(m, "user")
            m.wait_log("Password: accepted")
            press_until(m, "delete", "bootapp: started as ")
            self.assertNotIn(SESSION_UP, m.log())

    def test_the_administrators_password_opens_setup_without_a_second_prompt(self):
        with Machine(preset=self.preset) as m:
            self.login(m, "Admin")
            m.wait_log("Password: accepted")
            press_until(m, "delete", SESSION_UP)
            m.wait_log(FORM_SHOWN.format(START_FORM))
            self.assertEqual(m.log().count("Password: asked"), 1)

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
            self.assertNotIn("Password: accepted", m.log())
            self.assertNotIn("bootapp: started", m.log())


if __name__ == "__main__":
    unittest.main()
