"""The post-to-boot flow on the stock firmware: the board's loader calls operation 0, the flow waits out the
time-out and boots BootOrder in order. The board's two small boot applications lead the order: the first
returns, so the second starts next, each with BootCurrent and its own load options."""
import unittest

from harness import FIRMWARE, Machine

GLOBAL = "8be4df61-93ca-11d2-aa0d-00e098032b8c"


@unittest.skipUnless((FIRMWARE / "bootapp.efi").exists(), "the board's boot application is not built")
class BootFlow(unittest.TestCase):
    def test_boots_the_order_after_the_timeout(self):
        with Machine() as m:
            m.wait_log("loader: the board's 2 boot applications lead BootOrder")
            m.wait_log("loader: calling the post-to-boot flow")
            first = m.wait_log("bootapp: started as ")
            self.assertEqual(first, 'Boot0100 with load options "first"')
            m.wait_log("bootapp: returning")
            second = m.wait_log("bootapp: started as ")
            self.assertEqual(second, 'Boot0101 with load options "last"')
            m.wait_exit()
            self.assertNotIn("loader: the post-to-boot flow returned", m.log())
            variables = m.variables()
        # The time-out is the stock firmware's when it has one, else the 10 seconds written here.
        self.assertIn(("Timeout", GLOBAL), variables)
        self.assertNotIn(("BootCurrent", GLOBAL), variables)
        order = variables[("BootOrder", GLOBAL)][1]
        self.assertEqual(order[:4], bytes([0x00, 0x01, 0x01, 0x01]))


if __name__ == "__main__":
    unittest.main()
