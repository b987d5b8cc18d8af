<?php
// Stand-in: the end of every page of the CMS. The session is written when the request ends.
if (!defined("STANDIN_EPILOG_INCLUDED")) {
    define("STANDIN_EPILOG_INCLUDED", true);
}
