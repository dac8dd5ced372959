-- Harvesting e-mail addresses: email_for_username keeps its contract but
-- answers at most 10 look-ups a minute per client address and 5 per user
-- name; the address is the one the hosted edge writes ("cf-connecting-ip"),
-- not the "x-forwarded-for" a client can forge.
begin;
\ir lib/helpers.psql
select plan(10);

select tests.create_user('user' || n) from generate_series(1, 12) n;

create function tests.from_address(address text, forwarded_for text default null) returns void language sql as $$
  select set_config('request.headers',
                    json_build_object('cf-connecting-ip', address, 'x-forwarded-for', coalesce(forwarded_for, address))::text,
                    true)
$$;
create function tests.lookup(username text) returns text language sql as $$
  select coalesce(tests.attempt('anon', format('select email_for_username(%L)', username)), 'answered')
$$;

select tests.from_address('203.0.113.1');
select is(tests.value_as('anon', $$select email_for_username('  USER1 ')$$), 'user1@example.org',
  'a user name is looked up ignoring case and surrounding spaces');
select is(tests.value_as('anon', $$select email_for_username('nobody')$$), null, 'an unknown name gives null');
select is(string_agg(tests.lookup('user' || n), ',' order by n), 'answered,answered,answered,answered,answered,answered,answered,answered',
  'ten look-ups a minute from one address are answered')
from generate_series(3, 10) n;
select is(tests.lookup('user11'), 'PT429: email_for_username rate limit exceeded, try again in a minute',
  'the eleventh is refused with a rate-limit error');
select tests.from_address('203.0.113.1', '198.51.100.7, 203.0.113.1');
select matches(tests.lookup('user12'), '^PT429', 'a forged x-forwarded-for does not make a new address');

select tests.from_address('198.51.100.2');
select is(tests.lookup('user12'), 'answered', 'another address has its own allowance');

-- Per user name, across addresses.
create function tests.lookup_from(address text, username text) returns text language sql as $$
  select tests.from_address(address);
  select tests.lookup(username)
$$;
select is(string_agg(tests.lookup_from('198.51.100.' || n, 'user2'), ',' order by n),
  'answered,answered,answered,answered,answered', 'a name is answered five times a minute from different addresses')
from generate_series(20, 24) n;
select matches(tests.lookup_from('198.51.100.30', 'user2'), '^PT429', 'and then refused from any address');

-- Look-ups older than a minute no longer count.
update private.email_lookups set looked_up_at = looked_up_at - interval '2 minutes';
select tests.from_address('203.0.113.1');
select is(tests.lookup('user2'), 'answered', 'a minute later the address and the name are answered again');
select is((select count(*)::integer from private.email_lookups), 1, 'old look-ups are forgotten');

select * from finish();
rollback;
