-- Simul sessions finish once and stay finished.
begin;
\ir lib/helpers.psql
select plan(4);

select tests.create_user('alice');
insert into simul_sessions (id, host_id, host_username, board_size, host_color)
values (tests.id('simul'), tests.id('alice'), 'alice', 9, 'white');

select is(tests.attempt('alice', $$update simul_sessions set status = 'finished', updated_at = '2001-01-01T00:00:00' where id = tests.id('simul')$$),
  null, 'the host marks the session finished');
select is(tests.attempt('alice', $$update simul_sessions set status = 'finished' where id = tests.id('simul')$$),
  null, 'marking it finished again is harmless');
select is(tests.attempt('alice', $$update simul_sessions set status = 'active' where id = tests.id('simul')$$),
  '42501: Bitmiş bir UBŞ oturumu yeniden açılamaz.', 'a finished session is not reopened');
select cmp_ok((select updated_at from simul_sessions where id = tests.id('simul')), '>', '2020-01-01'::timestamptz,
  'the finishing time is the backend''s');

select * from finish();
rollback;
