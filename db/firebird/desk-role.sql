/*
 * The role of a cash desk: exactly the rights the library uses, so that an
 * administrator creates a login and grants it this role, and nothing more:
 *   CREATE USER CASHDESK1 PASSWORD '...';
 *   GRANT PLEXA_DESK TO CASHDESK1;
 * The library names the role when it connects (Firebird applies a role only
 * when the connection names it). The role may not alter or drop anything.
 *
 * Rights reached through a trigger or a procedure that the library's own
 * statements set off are the role's too: the rows a payment's line writes
 * into DAYPAYMENTS, the action log written by ADDLOG, and so on.
 * Run after schema.sql, in the same database (create-db.sh does).
 */

SET SQL DIALECT 1;
SET AUTODDL ON;

CREATE ROLE PLEXA_DESK;

/* Settings: read at every start; an integer setting whose text is no
   integer is rewritten as 0. */
GRANT SELECT, INSERT, UPDATE ON SYSTEM_STRINGS TO PLEXA_DESK;
/* Print settings and the per-user operating date. */
GRANT SELECT ON BLOBSETTINGS TO PLEXA_DESK;

/* Users, their units and the income users of the sibling applications
   (an operator who writes a taking is registered as one). */
GRANT SELECT ON USERS TO PLEXA_DESK;
GRANT SELECT ON SECTIONS TO PLEXA_DESK;
GRANT SELECT ON OBUNITS TO PLEXA_DESK;
GRANT SELECT, INSERT, UPDATE ON INCUSERS TO PLEXA_DESK;

/* Payers: registered, found again and completed. */
GRANT SELECT, INSERT, UPDATE ON PERSONS TO PLEXA_DESK;

/* The catalogue, read only. */
GRANT SELECT ON TAXI TO PLEXA_DESK;
GRANT SELECT ON TAXIGROUPS TO PLEXA_DESK;
GRANT SELECT ON PARTITIONS TO PLEXA_DESK;
GRANT SELECT ON DEALKIND TO PLEXA_DESK;
GRANT SELECT ON LIXVPERCENT TO PLEXA_DESK;

/* Tax orders: created, marked paid, opened again by an annulment. */
GRANT SELECT, INSERT, UPDATE ON TAXORDERS TO PLEXA_DESK;

/* Numbering: a counter is locked, counted and released; a desk that finds
   it locked takes a ticket in the line of waiting desks, and the lock drops
   the tickets up to the locker's. */
GRANT SELECT, UPDATE ON DOCCOUNTS TO PLEXA_DESK;
GRANT SELECT, INSERT, DELETE ON DOCCOUNT_WAITS TO PLEXA_DESK;

/* Payment documents: written by the posting procedures, marked printed
   and cancelled; their accounts' day totals follow every line. */
GRANT SELECT, INSERT, UPDATE ON INVOICES TO PLEXA_DESK;
GRANT SELECT, INSERT, UPDATE ON INDETAIL TO PLEXA_DESK;
GRANT SELECT, INSERT, UPDATE ON DAYPAYMENTS TO PLEXA_DESK;

/* What the printed documents read besides the document. */
GRANT SELECT ON BANKACCINFO TO PLEXA_DESK;
GRANT SELECT ON BINS TO PLEXA_DESK;
GRANT SELECT ON INDETAILFAKE TO PLEXA_DESK;

/* Takings of the sibling applications and their settlement. */
GRANT SELECT, INSERT, UPDATE ON TAKING TO PLEXA_DESK;
GRANT SELECT, INSERT, UPDATE ON PAYTAKING TO PLEXA_DESK;
/* An annulment unlinks the orders of a sibling application's taking. */
GRANT SELECT, INSERT, DELETE ON TAKINGTAXORDER TO PLEXA_DESK;

/* Settlements due after a payment or an annulment: written in the
   document's transaction, retried (attempts and the last error) and
   removed by the transaction that writes the settlement. */
GRANT SELECT, INSERT, UPDATE, DELETE ON SETTLEMENTSDUE TO PLEXA_DESK;

/* The workstation register and the action log, written by their
   procedures. */
GRANT SELECT, INSERT ON COMPDESCR TO PLEXA_DESK;
GRANT INSERT ON ACTIONLOG TO PLEXA_DESK;

GRANT EXECUTE ON PROCEDURE INVOICEADDHEADER TO PLEXA_DESK;
GRANT EXECUTE ON PROCEDURE INDETAILADD TO PLEXA_DESK;
GRANT EXECUTE ON PROCEDURE ADDCOMPDESCR TO PLEXA_DESK;
GRANT EXECUTE ON PROCEDURE ADDLOG TO PLEXA_DESK;
GRANT EXECUTE ON PROCEDURE ADD_INCUSER TO PLEXA_DESK;

GRANT EXECUTE ON FUNCTION ASTRIPTIME TO PLEXA_DESK;
GRANT EXECUTE ON FUNCTION CLEARTEXT TO PLEXA_DESK;

/* The identifiers of the rows the library's writes create. */
GRANT USAGE ON GENERATOR PER_ID_GEN TO PLEXA_DESK;
GRANT USAGE ON GENERATOR TO_ID_GEN TO PLEXA_DESK;
GRANT USAGE ON GENERATOR IN_ID_GEN TO PLEXA_DESK;
GRANT USAGE ON GENERATOR DP_ID_GEN TO PLEXA_DESK;
GRANT USAGE ON GENERATOR TAKINGID_GEN TO PLEXA_DESK;
GRANT USAGE ON GENERATOR CD_ID_GEN TO PLEXA_DESK;
GRANT USAGE ON GENERATOR AL_ID_GEN TO PLEXA_DESK;
GRANT USAGE ON GENERATOR DW_TICKET_GEN TO PLEXA_DESK;

/* Locking a locked counter is refused with this exception. */
GRANT USAGE ON EXCEPTION E_DOCCOUNT_LOCKED TO PLEXA_DESK;

COMMIT;
